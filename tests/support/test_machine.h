#pragma once
// A powered-on machine with one program loaded, for tests that need a running program's state
// without booting the shell. Header-only so every room's tests can use it.
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "machine/keyboard.h"
#include "machine/keyboard_layout.h"
#include "machine/machine.h"
#include "machine/pc/pc.h"

namespace test {

constexpr uint16_t kTestPsp = 0x2000;

inline machine::MachineConfig virtualClock() {
  machine::MachineConfig config;
  config.clock = machine::ClockKind::kVirtual;
  return config;
}

// Presses queued keys whenever the guest waits for one; with none left the wait is an error.
class KeyFeeder : public machine::HostLink {
 public:
  struct NoMoreKeys {};
  // A key by its make code; the BIOS makes its character with the shift state of the moment.
  void add(uint8_t make) { keys_.push_back(machine::KeyPress{make}); }
  void add(const machine::KeyPress& key) { keys_.push_back(key); }
  // A key by its make code with the character the BIOS gives it unshifted, said for the
  // reader; a character it does not give is a mistake in the test.
  void add(uint8_t make, uint8_t character) {
    const uint16_t plain = machine::layout::wordsOf(make).plain;
    if ((plain == machine::layout::kNone ? 0 : uint8_t(plain)) != character) {
      throw std::logic_error("that key does not give that character");
    }
    add(make);
  }
  size_t left() const { return keys_.size(); }
  void onDeadline(machine::Machine&) override {}
  void onKeyWait(machine::Machine& m) override {
    if (keys_.empty()) throw NoMoreKeys{};
    machine::queueKeyPress(m.keyboard(), keys_.front());
    keys_.pop_front();
  }
  void sleepUntil(machine::Machine&, uint64_t) override {}

 private:
  std::deque<machine::KeyPress> keys_;
};

}  // namespace test
