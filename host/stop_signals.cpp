#include "host/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace host {
namespace {
// A signal handler reaches only process-wide state: this is the one place that keeps it.
struct StopState {
  volatile sig_atomic_t received = 0;
  void (*lastWords)() = nullptr;
  int wakeRead = -1;
  int wakeWrite = -1;
  std::array<struct sigaction, kStopSignals.size()> previous{};
};
StopState state;

size_t indexOf(int sig) {
  for (size_t i = 0; i < kStopSignals.size(); ++i) {
    if (kStopSignals[i] == sig) return i;
  }
  return 0;
}

void onStopSignal(int sig) {
  if (state.received != 0) {
    // Asked twice: the run did not come back to end itself, so the signal ends it here.
    if (state.lastWords != nullptr) state.lastWords();
    sigaction(sig, &state.previous[indexOf(sig)], nullptr);
    raise(sig);
    _exit(128 + sig);
  }
  state.received = sig;
  StopSignals::wake();
}
}  // namespace

StopSignals::StopSignals(void (*lastWords)()) {
  state.received = 0;
  state.lastWords = lastWords;
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    state.wakeRead = ends[0];
    state.wakeWrite = ends[1];
  }
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  // Writes of outputs go on; a sleep or a poll ends early (neither is ever restarted).
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kStopSignals.size(); ++i) {
    sigaction(kStopSignals[i], &action, &state.previous[i]);
  }
}

StopSignals::~StopSignals() {
  for (size_t i = 0; i < kStopSignals.size(); ++i) {
    sigaction(kStopSignals[i], &state.previous[i], nullptr);
  }
  if (state.wakeRead >= 0) close(state.wakeRead);
  if (state.wakeWrite >= 0) close(state.wakeWrite);
  state.wakeRead = state.wakeWrite = -1;
  state.lastWords = nullptr;
}

int StopSignals::received() {
  return state.received;
}

int StopSignals::wakeDescriptor() const {
  return state.wakeRead;
}

void StopSignals::wake() {
  if (state.wakeWrite < 0) return;
  const int saved = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = ::write(state.wakeWrite, &byte, 1);
  errno = saved;
}

void StopSignals::drain() const {
  if (state.wakeRead < 0) return;
  char bytes[64];
  while (::read(state.wakeRead, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace host
