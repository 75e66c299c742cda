#pragma once
// Boots the machine into the shell with a host link that types prepared keys whenever the
// guest waits for one and switches the machine off when none are left.
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "machine/keyboard.h"
#include "machine/keyboard_layout.h"
#include "machine/pc/pc.h"
#include "tests/machine/dos_fixture.h"

namespace shelltest {

using namespace dostest;

class Typist : public machine::HostLink {
 public:
  // Each character with the key (and Shift) the US layout gives it with.
  void type(const std::string& text) {
    for (const char c : text) key(*machine::keyForCharacter(uint8_t(c)));
  }
  void enter(const std::string& line) {
    type(line);
    key(machine::scan::kEnter);
  }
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
  int waits = 0;

  void onDeadline(machine::Machine& m) override { pressCtrlC(m); }
  void onKeyWait(machine::Machine& m) override {
    ++waits;
    if (keys_.empty()) m.powerOffNow();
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
  std::deque<Entry> keys_;
};

struct ShellMachine {
  ShellMachine() : system(test::virtualClock()) {
    machine::DriveConfig c;
    c.letter = 'C';
    c.hostDirectory = cDir.path();
    system.dos.addDrive(c);
    m.setHost(&typist);
  }
  // Maps another drive letter to a host directory (before run()).
  void addDrive(char letter, const std::filesystem::path& directory) {
    machine::DriveConfig c;
    c.letter = letter;
    c.hostDirectory = directory;
    system.dos.addDrive(c);
  }
  // Boots and runs until the typed keys are used up (or EXIT).
  void run() { system.run(); }

  std::string row(int r) const {
    std::string s;
    for (int c = 0; c < 80; ++c) {
      s.push_back(char(m.memory().read8({0xB800, uint16_t((r * 80 + c) * 2)})));
    }
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  // The text page, non-blank rows joined by newlines (blank rows kept between them).
  std::string screen() const {
    std::string all;
    for (int r = 0; r < 25; ++r) all += row(r) + "\n";
    all.erase(all.find_last_not_of('\n') + 1);
    return all;
  }

  TempDir cDir;
  machine::Pc system;
  machine::Machine& m = system.machine;
  Typist typist;
};

}  // namespace shelltest
