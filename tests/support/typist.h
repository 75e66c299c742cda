#pragma once
// Types prepared keys whenever the guest waits for one; when none are left it switches the
// machine off (a shell run is over) or throws NoMoreKeys (a program asked for one too many).
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>

#include "machine/keyboard.h"
#include "machine/keyboard_layout.h"
#include "machine/machine.h"

namespace test {

class Typist : public machine::HostLink {
 public:
  struct NoMoreKeys {};
  enum class WhenDone { kPowerOff, kThrow };
  explicit Typist(WhenDone whenDone = WhenDone::kThrow) : whenDone_(whenDone) {}

  // Each character with the key (and Shift) the US layout gives it with.
  void type(const std::string& text) {
    for (const char c : text) key(*machine::keyForCharacter(uint8_t(c)));
  }
  void enter(const std::string& line) {
    type(line);
    key(machine::scan::kEnter);
  }
  // A key by its make code; the BIOS makes its character with the shift state of the moment.
  void key(uint8_t make) { keys_.push_back({machine::KeyPress{make}, 0}); }
  void key(const machine::KeyPress& press) { keys_.push_back({press, 0}); }
  // A key by its make code with the character the BIOS gives it unshifted, said for the
  // reader; a character it does not give is a mistake in the test.
  void key(uint8_t make, uint8_t character) {
    const uint16_t plain = machine::layout::wordsOf(make).plain;
    const uint8_t gives = plain == machine::layout::kNone ? 0 : uint8_t(plain);
    if (gives != character) throw std::logic_error("that key does not give that character");
    key(make);
  }
  // Ctrl held around the key (Ctrl+C: ctrl(0x2E)).
  void ctrl(uint8_t make) {
    machine::KeyPress press{make};
    press.ctrl = true;
    key(press);
  }
  // Ctrl held down around C, as a keyboard sends it.
  void ctrlC() { ctrl(0x2E); }
  // Once the keys before this are typed, Ctrl+C arrives after `counts` PIT counts of machine
  // time, whether or not the guest waits for a key (a batch loop never does).
  void ctrlCWhileBusy(uint64_t counts) { keys_.push_back({machine::KeyPress{}, counts}); }

  size_t left() const { return keys_.size(); }
  int waits = 0;

  void onDeadline(machine::Machine& m) override { pressCtrlC(m); }
  void onKeyWait(machine::Machine& m) override {
    ++waits;
    if (keys_.empty()) {
      if (whenDone_ == WhenDone::kThrow) throw NoMoreKeys{};
      m.powerOffNow();
    }
    machine::queueKeyPress(m.keyboard(), keys_.front().key);
    keys_.pop_front();
    if (!keys_.empty() && keys_.front().breakAfter != 0) {
      m.setHostDeadline(m.now() + keys_.front().breakAfter);
      keys_.pop_front();
    }
  }
  void sleepUntil(machine::Machine&, uint64_t) override {}

 private:
  struct Entry {
    machine::KeyPress key;
    uint64_t breakAfter;  // not 0: no key, but Ctrl+C this long after the one before
  };
  static void pressCtrlC(machine::Machine& m) {
    machine::KeyPress c{0x2E};
    c.ctrl = true;
    machine::queueKeyPress(m.keyboard(), c);
  }
  WhenDone whenDone_;
  std::deque<Entry> keys_;
};

}  // namespace test
