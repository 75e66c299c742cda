#include "host/session.h"

#include <algorithm>
#include <exception>

#include "host/host_files.h"
#include "machine/bios/bios.h"

namespace host {
namespace {
// Key waits in a row with the same keys still undelivered before time is let pass.
constexpr int kStalledKeyWaits = 3;

// Ticks a key wait may sleep through, delivered together on waking: fewer than the machine's
// backlog limit, so none is lost.
constexpr uint64_t kIdleTickBatch = 16;
// The text cursor blinks every 8 frames of the 70 Hz refresh.
constexpr uint64_t kBlinkFrames = 8;

bool onlyTheBiosCountsTicks(const machine::Machine& m) {
  return machine::bios::countsTicksAlone(m.vector(0x08), m.vector(0x1C));
}

// Between host callbacks a stop signal is looked at every so much machine time, tuned so that
// the looks come this often in host time: a fast virtual clock gets long steps, so a long
// jump ahead costs few looks.
constexpr auto kStopCheckShortest = std::chrono::milliseconds(10);
constexpr auto kStopCheckLongest = std::chrono::milliseconds(50);
constexpr uint64_t kStopCheckFewestCounts = 1000;
constexpr uint64_t kStopCheckMostCounts = uint64_t{1} << 52;

uint64_t frameTime(uint64_t frame) {
  return (frame * machine::kPitHz + machine::kRetraceHz - 1) / machine::kRetraceHz;
}

uint64_t frameAfter(uint64_t now) {
  return frameTime(now * machine::kRetraceHz / machine::kPitHz + 1);
}
}  // namespace

Session::Session(Frontend& frontend, bool presentFrames, std::optional<Script> script,
                 std::ostream& diagnostics)
    : frontend_(frontend), presentFrames_(presentFrames), diagnostics_(diagnostics) {
  if (script) runner_.emplace(std::move(*script), diagnostics);
}

void Session::attach(machine::Machine& m) {
  m.setHost(this);
  otherDeadline_ = m.now();
  if (stopSignal_) {
    stopCheckCounts_ = machine::kPitHz / machine::kRetraceHz;
    stopCheckAt_ = m.now() + stopCheckCounts_;
    lastStopCheck_ = std::chrono::steady_clock::now();
  }
  m.setHostDeadline(m.now());
}

int Session::exitStatus() const {
  if (stoppedBy_ != 0) return 128 + stoppedBy_;
  return runner_ ? runner_->exitStatus() : kExitOk;
}

int Session::run(machine::Pc& pc) {
  machine::Machine& m = pc.machine;
  attach(m);  // the deadline outlives power-on, so the script starts at the first service point
  try {
    pc.run();
  } catch (const HostOutputError& e) {
    diagnostics_ << "vornapc: " << e.what() << "\n";
    m.setHost(nullptr);
    return kExitHostOutput;
  } catch (const machine::MachineFault& fault) {
    diagnostics_ << "vornapc: the machine stopped: " << fault.message << "\n";
    m.setHost(nullptr);
    return kExitMachineFault;
  } catch (const std::exception& e) {
    diagnostics_ << "vornapc: the machine stopped: " << e.what() << "\n";
    m.setHost(nullptr);
    return kExitMachineFault;
  }
  m.setHost(nullptr);
  return exitStatus();
}

void Session::presentFrame(machine::Machine& m) {
  frontend_.pollInput(m);
  frontend_.present(m);
  // Frames are polled for input too: a front-end that wants one every second retrace (35 a
  // second) still reads keys within about 29 ms, and sooner while the host sleeps.
  const uint64_t wanted = frontend_.nextFrameWanted(m);
  nextFrameAt_ = wanted > m.now() ? frameAfter(wanted - 1) : frameAfter(m.now());
}

void Session::scheduleDeadline(machine::Machine& m) {
  uint64_t at = UINT64_MAX;
  if (presentFrames_) at = nextFrameAt_;
  if (runner_) at = std::min(at, runner_->nextDeadline(m));
  otherDeadline_ = at;
  m.setHostDeadline(std::min(at, stopCheckAt_));
}

void Session::checkStop() {
  if (!stopSignal_ || stoppedBy_ != 0) return;
  if (const int sig = stopSignal_()) {
    stoppedBy_ = sig;
    throw machine::PowerOff{};
  }
}

void Session::retuneStopCheck(machine::Machine& m) {
  const auto now = std::chrono::steady_clock::now();
  const auto took = now - lastStopCheck_;
  lastStopCheck_ = now;
  if (took < kStopCheckShortest) {
    stopCheckCounts_ = std::min(stopCheckCounts_ * 2, kStopCheckMostCounts);
  } else if (took > kStopCheckLongest) {
    stopCheckCounts_ = std::max(stopCheckCounts_ / 2, kStopCheckFewestCounts);
  }
  stopCheckAt_ = m.now() + stopCheckCounts_;
}

void Session::onDeadline(machine::Machine& m) {
  checkStop();
  if (stopSignal_ && m.now() >= stopCheckAt_) retuneStopCheck(m);
  if (m.now() < otherDeadline_) {
    // Only the look for a stop signal was due: frames and the script go on as they were.
    m.setHostDeadline(std::min(otherDeadline_, stopCheckAt_));
    return;
  }
  if (presentFrames_ && m.now() >= nextFrameAt_) presentFrame(m);
  if (runner_) runner_->advance(m, HostCallback::kDeadline);
  scheduleDeadline(m);
}

void Session::onKeyWait(machine::Machine& m) {
  checkStop();
  // Keys still in the controller since the last key wait could not be delivered (interrupts
  // off): after a few such waits time passes instead, so the host cannot spin on them.
  const size_t pending = m.keyboard().pendingCount();
  stalledKeyWaits_ = pending > 0 && pending >= keysInFlight_ ? stalledKeyWaits_ + 1 : 0;
  if (presentFrames_) presentFrame(m);
  if (runner_) runner_->advance(m, HostCallback::kKeyWait);
  scheduleDeadline(m);
  keysInFlight_ = m.keyboard().pendingCount();
  if (keysInFlight_ > 0 && stalledKeyWaits_ < kStalledKeyWaits) return;  // delivered next
  keysInFlight_ = 0;
  if (m.clock().isVirtual()) {
    if (!runner_ && frontend_.waitForKeyUnderVirtualClock(m, wakeAtKeyWait(m, true))) return;
    if (!runner_) {
      diagnostics_ << "vornapc: the guest waits for a key and, without a script, nothing can "
                      "press one under the virtual clock; the run ends here (give --script FILE, "
                      "or --clock real to keep the machine running)\n";
      endedWaitingForKey_ = true;
      throw machine::PowerOff{};
    }
    // Time jumps to the script's next moment; ticks, and whatever resident code they wake,
    // run on the way, and the deadline may advance the script from inside.
    m.waitUntil(std::max(runner_->nextDeadline(m), m.now() + 1));
    return;
  }
  // Real clock: sleep until the next tick, or the script's next moment.
  uint64_t until = wakeAtKeyWait(m, !frontend_.blinksWhileAsleep());
  if (runner_) until = std::min(until, runner_->nextDeadline(m));
  // A tick already due but not taken (interrupts off) must not turn this into a spin.
  if (until <= m.now()) until = m.now() + machine::kTickCounts;
  frontend_.sleepUntil(m, until);
}

// A guest blocked in a key read changes nothing but through tick handlers, so the host may
// sleep through a batch of ticks and deliver them together on waking, unless a handler
// other than the BIOS's own is hooked: a clock in the corner must draw on time, and a screen
// saver must start on the tick its count reaches the threshold, shown or not. That is at
// most 18.2 wake-ups a second. A shown screen still wakes for the cursor blink, unless the
// front-end keeps the blink by itself.
uint64_t Session::wakeAtKeyWait(machine::Machine& m, bool wakeForBlink) const {
  if (!onlyTheBiosCountsTicks(m)) return m.nextTickAt();
  uint64_t until = m.nextTickAt() + (kIdleTickBatch - 1) * machine::kTickCounts;
  if (presentFrames_ && wakeForBlink) {
    const uint64_t frame = m.now() * machine::kRetraceHz / machine::kPitHz;
    until = std::min(until, frameTime((frame / kBlinkFrames + 1) * kBlinkFrames));
  }
  return until;
}

void Session::sleepUntil(machine::Machine& m, uint64_t until) {
  frontend_.sleepUntil(m, until);
  checkStop();
}

}  // namespace host
