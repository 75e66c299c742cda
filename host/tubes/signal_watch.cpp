#include "host/tubes/signal_watch.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace host::tubes {
namespace {
sigset_t stopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}
}  // namespace

SignalWatch::SignalWatch() {
  const sigset_t set = stopSet();
  if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0 ||
      (fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC)) < 0) {
    const std::string reason = std::strerror(errno);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    throw std::runtime_error("cannot watch for signals: " + reason);
  }
}

// The signals stay blocked: the process ends after the run, and a second SIGTERM on the way
// out must not turn a clean end into death by signal.
SignalWatch::~SignalWatch() {
  close(fd_);
}

bool SignalWatch::arrived() {
  signalfd_siginfo info{};
  bool any = false;
  while (read(fd_, &info, sizeof info) == ssize_t(sizeof info)) any = true;
  return any;
}

}  // namespace host::tubes
