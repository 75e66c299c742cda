#pragma once
// Test stand-ins for two BIOS services, so a test decides when a key arrives (by counting the
// polls or by looking at the machine) and the step waits pass without virtual time.
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "machine/machine.h"

namespace test {

class KeyInjector {
 public:
  // Decides, at each status poll (counted from 1), whether the key is there from now on.
  using When = std::function<bool(machine::Machine&, uint32_t poll)>;

  KeyInjector(machine::Machine& m, When when, uint8_t scanCode = 0x39, uint8_t character = ' ')
      : when_(std::move(when)), key_(uint16_t((scanCode << 8) | character)) {
    m.setVector(0x16, m.placeCode({0xC800, 0x0016}, [this](machine::Machine& mm) { serve(mm); }));
  }
  KeyInjector(const KeyInjector&) = delete;
  KeyInjector& operator=(const KeyInjector&) = delete;

  static When never() {
    return [](machine::Machine&, uint32_t) { return false; };
  }
  static When atPoll(uint32_t n) {
    return [n](machine::Machine&, uint32_t poll) { return poll >= n; };
  }

  uint32_t polls() const { return polls_; }
  bool delivered() const { return delivered_; }

 private:
  void serve(machine::Machine& m) {
    machine::Regs& r = m.regs();
    if (r.ah() == 0x01) {
      ++polls_;
      if (!waiting_ && !delivered_ && when_(m, polls_)) waiting_ = true;
      if (waiting_) r.ax = key_;
      r.setZero(!waiting_);
    } else if (r.ah() == 0x00) {
      if (!waiting_) throw std::logic_error("a test guest waited for a key that never comes");
      r.ax = key_;
      waiting_ = false;
      delivered_ = true;
    }
  }

  When when_;
  uint16_t key_;
  uint32_t polls_ = 0;
  bool waiting_ = false;
  bool delivered_ = false;
};

// INT 15h function 86h answered at once; the calls and their microseconds are counted.
class WaitCounter {
 public:
  explicit WaitCounter(machine::Machine& m) {
    m.setVector(0x15, m.placeCode({0xC800, 0x0086}, [this](machine::Machine& mm) {
      machine::Regs& r = mm.regs();
      if (r.ah() == 0x86) {
        ++calls_;
        micros_ += (uint64_t{r.cx} << 16) | r.dx;
        r.setCarry(false);
      }
    }));
  }
  WaitCounter(const WaitCounter&) = delete;
  WaitCounter& operator=(const WaitCounter&) = delete;

  uint32_t calls() const { return calls_; }
  uint64_t micros() const { return micros_; }

 private:
  uint32_t calls_ = 0;
  uint64_t micros_ = 0;
};

}  // namespace test
