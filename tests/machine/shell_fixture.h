#pragma once
// Boots the machine into the shell with a host link that types prepared keys whenever the
// guest waits for one and switches the machine off when none are left.
#include <deque>
#include <filesystem>
#include <string>

#include "machine/keyboard.h"
#include "machine/keyboard_layout.h"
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
  void key(uint8_t make) { keys_.push_back(machine::KeyPress{make}); }
  void key(const machine::KeyPress& press) { keys_.push_back(press); }
  // Ctrl held around the key (Ctrl+C: ctrl(0x2E)).
  void ctrl(uint8_t make) {
    machine::KeyPress press{make};
    press.ctrl = true;
    keys_.push_back(press);
  }
  int waits = 0;

  void onDeadline(machine::Machine&) override {}
  void onKeyWait(machine::Machine& m) override {
    ++waits;
    if (keys_.empty()) m.powerOffNow();
    machine::queueKeyPress(m.keyboard(), keys_.front());
    keys_.pop_front();
  }
  void sleepUntil(machine::Machine&, uint64_t) override {}

 private:
  std::deque<machine::KeyPress> keys_;
};

struct ShellMachine {
  ShellMachine() : m(test::virtualClock()) {
    machine::DriveConfig c;
    c.letter = 'C';
    c.hostDirectory = cDir.path;
    m.dos().addDrive(c);
    m.setHost(&typist);
  }
  // Maps another drive letter to a host directory (before run()).
  void addDrive(char letter, const std::filesystem::path& directory) {
    machine::DriveConfig c;
    c.letter = letter;
    c.hostDirectory = directory;
    m.dos().addDrive(c);
  }
  // Boots and runs until the typed keys are used up (or EXIT).
  void run() { m.run(); }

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
  machine::Machine m;
  Typist typist;
};

}  // namespace shelltest
