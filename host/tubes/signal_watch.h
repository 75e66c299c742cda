#pragma once
// SIGTERM, SIGINT and SIGHUP as a descriptor to poll beside the X connection: the signals are
// blocked while this object lives and taken from a signalfd, so they end the run between two
// frames, never inside Xlib.
namespace host::tubes {

class SignalWatch {
 public:
  // Throws std::runtime_error when the descriptor cannot be made.
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  int descriptor() const { return fd_; }
  // Whether one of the signals has come (it is taken).
  bool arrived();

 private:
  int fd_ = -1;
};

}  // namespace host::tubes
