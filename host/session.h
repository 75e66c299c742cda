#pragma once
// The machine's host link: shows frames through the front-end at the 70 Hz retrace rate of
// machine time, follows the script, and lets time pass while the guest waits: under the real
// clock by sleeping in the front-end, under the virtual clock by jumping ahead.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>

#include "host/frontend.h"
#include "host/script_runner.h"
#include "machine/machine.h"
#include "machine/pc/pc.h"

namespace host {

class Session : public machine::HostLink {
 public:
  // `presentFrames`: whether the front-end wants frames at all (headless without recording
  // does not, so it is never woken for them).
  Session(Frontend& frontend, bool presentFrames, std::optional<Script> script,
          std::ostream& diagnostics);

  // Runs the machine until it is switched off and returns the exit status.
  int run(machine::Pc& pc);
  // Becomes the host of `m`, the script starting at its next service point. run() does this;
  // a caller driving the machine itself attaches and then reads exitStatus().
  void attach(machine::Machine& m);
  int exitStatus() const;
  // `stopSignal` tells a signal that asks the run to end (0: none). The session looks at it in
  // every host callback and often enough between them; the run then ends with 128 + signal.
  void watchStop(std::function<int()> stopSignal) { stopSignal_ = std::move(stopSignal); }
  // Whether the run ended because the guest waited for a key that nothing could give.
  bool endedWaitingForKey() const { return endedWaitingForKey_; }

  void onDeadline(machine::Machine& m) override;
  void onKeyWait(machine::Machine& m) override;
  void sleepUntil(machine::Machine& m, uint64_t until) override;

 private:
  void presentFrame(machine::Machine& m);
  void scheduleDeadline(machine::Machine& m);
  uint64_t wakeAtKeyWait(machine::Machine& m, bool wakeForBlink) const;
  void checkStop();
  void retuneStopCheck(machine::Machine& m);

  Frontend& frontend_;
  bool presentFrames_;
  std::optional<ScriptRunner> runner_;
  std::ostream& diagnostics_;
  uint64_t nextFrameAt_ = 0;
  size_t keysInFlight_ = 0;  // keys left in the controller when the last key wait returned
  int stalledKeyWaits_ = 0;
  bool endedWaitingForKey_ = false;
  std::function<int()> stopSignal_;
  int stoppedBy_ = 0;
  uint64_t otherDeadline_ = 0;  // the deadline frames and the script asked for
  uint64_t stopCheckAt_ = UINT64_MAX;
  uint64_t stopCheckCounts_ = 0;
  std::chrono::steady_clock::time_point lastStopCheck_;
};

}  // namespace host
