#pragma once
// The signals that ask a run to end: SIGINT, SIGTERM, SIGHUP and SIGQUIT, one set for every
// front-end. The first asks the run to end at its next look (so its outputs, a recording or
// the terminal, are finished and the status tells the signal); a second ends the process at
// once, as the signal would have, after the last words it was given (the terminal put back).
#include <array>
#include <csignal>

namespace host {

inline constexpr std::array<int, 4> kStopSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

class StopSignals {
 public:
  // Installs the handlers (one watch at a time); the destructor puts the previous ones back.
  // `lastWords` runs inside the handler of a second signal and may make async-signal-safe
  // calls only.
  explicit StopSignals(void (*lastWords)() = nullptr);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that asked the run to end, or 0.
  static int received();
  // Becomes readable when a signal came: pollers wait on it beside their input, so a signal
  // between their look and their wait still wakes them. -1 when no pipe could be made (a wait
  // then ends by EINTR).
  int wakeDescriptor() const;
  // Makes the descriptor readable: for other signal handlers of the same run (async-signal-safe).
  static void wake();
  // Empties the descriptor after a look.
  void drain() const;
};

}  // namespace host
