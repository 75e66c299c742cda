#pragma once
// SIGINT, SIGTERM, SIGHUP and SIGQUIT during a run that shows nothing: the first asks the run
// to end at its next host callback, so that its outputs (a recording) are finished and the
// status tells the signal; a second ends the process at once, as the signal would have.
#include <csignal>

namespace host {

class StopSignals {
 public:
  // Installs the handlers (one watch at a time); the destructor puts the previous ones back.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that asked the run to end, or 0.
  static int received();
};

}  // namespace host
