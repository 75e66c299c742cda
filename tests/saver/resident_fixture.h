#pragma once
// VORNA made resident on a machine without the shell, and a test program in front of it that
// lets ticks pass. The animation is watched through INT 16h: its polls come only in mode 13h,
// and after a chosen number of polls of a run the ending key is pressed at the controller, so
// it travels through INT 09h and the BIOS buffer like a real key.
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "machine/bios/bios.h"
#include "machine/machine.h"
#include "platform/process.h"
#include "saver/vorna.h"
#include "tests/support/test_program.h"

namespace residenttest {

using machine::FarPtr;
using machine::Machine;
using machine::Regs;

constexpr uint16_t kProgramSegment = 0x6000;  // the interrupted program's code, data and stack

class AnimationWatch {
 public:
  explicit AnimationWatch(Machine& m) { hook(m); }
  AnimationWatch(const AnimationWatch&) = delete;
  AnimationWatch& operator=(const AnimationWatch&) = delete;

  // INT 16h and INT 10h are hooked afresh (after a power-on cleared the vectors).
  void hook(Machine& m) {
    const FarPtr bios = m.vector(0x16);
    m.setVector(0x16, m.placeCode({0xC900, 0x0016}, [this, bios](Machine& mm) {
      serve(mm);
      mm.farJump(bios);
    }));
    const FarPtr video = m.vector(0x10);
    m.setVector(0x10, m.placeCode({0xC900, 0x0010}, [this, video](Machine& mm) {
      if (mm.regs().ax == 0x0013) modeSetAtTick = mm.ticksDelivered();
      mm.farJump(video);
    }));
  }

  uint32_t endAtPoll = 1;                   // the run's poll after which the ending key is pressed
  uint8_t endScan = 0x39;                   // the BIOS gives its character
  std::function<void(Machine&)> atEndPoll;  // runs when the ending key is pressed

  int started = 0;             // runs whose first poll was seen
  int ended = 0;               // runs that read their key
  uint32_t modeSetAtTick = 0;  // ticks delivered when mode 13h was last set: a run's start
  uint32_t startedAtTick = 0;  // ticks delivered when the last run polled first
  uint32_t endedAtTick = 0;    // ... when it read its key

 private:
  void serve(Machine& m) {
    if (m.memory().read8(machine::bda::kVideoMode) != 0x13) return;
    const uint8_t function = m.regs().ah();
    if (function == 0x01) {
      if (!inRun_) {
        inRun_ = true;
        ++started;
        startedAtTick = m.ticksDelivered();
        polls_ = 0;
      }
      if (++polls_ == endAtPoll) {
        if (atEndPoll) atEndPoll(m);
        m.keyboard().pressAndRelease(endScan);
      }
    } else if (function == 0x00 && inRun_) {
      inRun_ = false;
      ++ended;
      endedAtTick = m.ticksDelivered();
    }
  }

  bool inRun_ = false;
  uint32_t polls_ = 0;
};

// A test program's key waits let time pass a tick at a time.
class TickingHost : public machine::HostLink {
 public:
  void onDeadline(Machine&) override {}
  void onKeyWait(Machine& m) override {
    if (++waits > maxWaits) throw std::logic_error("the guest waited for a key for ever");
    if (onWait) onWait(m);
    m.waitUntil(m.nextTickAt());
  }
  void sleepUntil(Machine& m, uint64_t until) override {
    const int64_t nanos = m.clock().hostNanosUntil(until);
    if (nanos > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(nanos));
  }
  std::function<void(Machine&)> onWait;
  int waits = 0;
  int maxWaits = 200000;
};

inline void writeTail(Machine& m, uint16_t psp, const std::string& chars) {
  m.memory().write8({psp, 0x80}, uint8_t(chars.size()));
  m.memory().copyIn({psp, 0x81}, chars.data(), chars.size());
  m.memory().write8({psp, uint16_t(0x81 + chars.size())}, 0x0D);
}

// Runs VORNA's main with `tail`; true when it went resident.
inline bool runVorna(test::TestProgram<platform::Process>& t, const std::string& tail) {
  writeTail(t.m, t.launch.psp, tail);
  try {
    saver::vornaProgram().main(t.launch);
  } catch (const machine::ProgramExit& e) {
    return e.resident;
  }
  return false;
}

struct ResidentSaver {
  // `beforeInstall` runs before VORNA starts: another resident program's hooks, say.
  explicit ResidentSaver(const std::string& tail = " 1",
                         machine::MachineConfig config = test::virtualClock(),
                         const std::function<void(Machine&)>& beforeInstall = {})
      : t(saver::vornaProgram().imageParagraphs, config), watch(t.m) {
    t.m.setHost(&host);
    if (beforeInstall) beforeInstall(t.m);
    resident = runVorna(t, tail);
    enterProgram();
  }

  // The program in front: its own segment for code, data and stack, interrupts on.
  void enterProgram() {
    Machine& m = t.m;
    m.cpu().codeSegment = kProgramSegment;
    m.cpu().ss = kProgramSegment;
    m.cpu().sp = 0xFFF0;
    m.sti();
  }

  // Lets `n` ticks pass; `eachTick` runs after each with its number from 1.
  void passTicks(uint32_t n, const std::function<void(uint32_t)>& eachTick = {}) {
    for (uint32_t i = 1; i <= n; ++i) {
      t.m.waitUntil(t.m.nextTickAt());
      if (eachTick) eachTick(i);
    }
  }

  // A scan code from the controller, taken at once through INT 09h.
  void press(uint8_t code) {
    t.m.keyboard().queueScanCode(code);
    t.m.servicePoint();
  }

  uint8_t mode() const { return t.m.memory().read8(machine::bda::kVideoMode); }
  void setMode(uint8_t mode) {
    Regs r;
    r.ax = mode;
    t.m.interrupt(0x10, r);
  }

  test::TestProgram<platform::Process> t;
  TickingHost host;
  AnimationWatch watch;
  bool resident = false;
};

}  // namespace residenttest
