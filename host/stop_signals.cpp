#include "host/stop_signals.h"

#include <unistd.h>

#include <array>

namespace host {
namespace {
constexpr std::array<int, 4> kStopSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A signal handler reaches only process-wide state: this is the one place that keeps it.
struct StopState {
  volatile sig_atomic_t received = 0;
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
    sigaction(sig, &state.previous[indexOf(sig)], nullptr);
    raise(sig);
    _exit(128 + sig);
  }
  state.received = sig;
}
}  // namespace

StopSignals::StopSignals() {
  state.received = 0;
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  // Writes of outputs go on; a sleep ends early (nanosleep is never restarted).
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
}

int StopSignals::received() {
  return state.received;
}

}  // namespace host
