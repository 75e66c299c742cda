#pragma once
// A front-end shows the machine to a person and brings their keys in. The session (the
// machine's HostLink) calls it; the script runner, when there is one, sits beside it.
#include <cstdint>

#include "machine/machine.h"

namespace host {

class Frontend {
 public:
  virtual ~Frontend() = default;
  // Show what the display shows now (mode 13h through the DAC, or the text page).
  // Called at the machine's 70 Hz retrace rate; a front-end may skip unchanged frames.
  virtual void present(machine::Machine& m) = 0;
  // The earliest machine time the front-end takes another frame at; the session offers the
  // first retrace from then on and is not woken for the frames before it. By default every
  // retrace is offered.
  virtual uint64_t nextFrameWanted(const machine::Machine& m) const { return m.now(); }
  // Move waiting host input into m.keyboard() without blocking. May throw machine::PowerOff
  // (window closed, terminal hung up).
  virtual void pollInput(machine::Machine& m) = 0;
  // Real clock: block the host until machine time `until` or until input arrives (then
  // return early after moving it into m.keyboard()). Uses no CPU while it waits.
  virtual void sleepUntil(machine::Machine& m, uint64_t until) = 0;
  // Whether sleepUntil keeps the text blink on the screen by itself (a page that blinks the
  // cursor without waking the machine), so the session need not end a key wait's sleep at
  // every blink change.
  virtual bool blinksWhileAsleep() const { return false; }
  // The signal (SIGINT, SIGTERM, SIGHUP) that switched the machine off, or 0.
  virtual int stopSignal() const { return 0; }
  // Completes what the front-end writes for the user (a recording) once the run is over;
  // false when some of it could not be written (the reason is on standard error).
  virtual bool finishOutputs() { return true; }
  // Virtual clock without a script, the guest waiting for a key: a front-end a person types
  // into (a web page's test mode) waits for one here or lets time pass, at most up to
  // `until`, and returns true. false (nothing could press a key) ends the run.
  virtual bool waitForKeyUnderVirtualClock(machine::Machine& m, uint64_t until) {
    (void)m;
    (void)until;
    return false;
  }
};

}  // namespace host
