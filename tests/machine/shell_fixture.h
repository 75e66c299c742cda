#pragma once
// Boots the machine into the shell with a host link that types prepared keys whenever the
// guest waits for one and switches the machine off when none are left.
#include <deque>
#include <filesystem>
#include <string>

#include "machine/keyboard.h"
#include "tests/machine/dos_fixture.h"

namespace shelltest {

using namespace dostest;

class Typist : public machine::HostLink {
 public:
  void type(const std::string& text) {
    for (const char c : text) key(scanOf(c), uint8_t(c));
  }
  void enter(const std::string& line) {
    type(line);
    key(machine::scan::kEnter, 0x0D);
  }
  void key(uint8_t scan, uint8_t character) { keys_.push_back({scan, character}); }
  // Ctrl held down around C, as a keyboard sends it.
  void ctrlC() { keys_.push_back({kCtrlC, 0}); }
  // Once the keys before this are typed, Ctrl+C arrives after `counts` PIT counts of machine
  // time, whether or not the guest waits for a key (a batch loop never does).
  void ctrlCWhileBusy(uint64_t counts) {
    keys_.push_back({kArmBreak, 0});
    breakDelays_.push_back(counts);
  }
  int waits = 0;

  void onDeadline(machine::Machine& m) override { pressCtrlC(m); }
  void onKeyWait(machine::Machine& m) override {
    ++waits;
    if (keys_.empty()) m.powerOffNow();
    if (keys_.front().first == kCtrlC) {
      pressCtrlC(m);
    } else {
      m.keyboard().pressAndRelease(keys_.front().first, keys_.front().second);
    }
    keys_.pop_front();
    if (!keys_.empty() && keys_.front().first == kArmBreak) {
      m.setHostDeadline(m.now() + breakDelays_.front());
      breakDelays_.pop_front();
      keys_.pop_front();
    }
  }
  void sleepUntil(machine::Machine&, uint64_t) override {}

 private:
  static uint8_t scanOf(char c) {
    static const std::string rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const uint8_t starts[] = {0x02, 0x10, 0x1E, 0x2C};
    const char lower = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    for (int r = 0; r < 4; ++r) {
      const size_t at = rows[r].find(lower);
      if (at != std::string::npos) return uint8_t(starts[r] + at);
    }
    return c == ' ' ? machine::scan::kSpace : 0x35;
  }
  std::deque<std::pair<uint8_t, uint8_t>> keys_;
  static void pressCtrlC(machine::Machine& m) {
    m.keyboard().queueScanCode(machine::scan::kCtrl);
    m.keyboard().pressAndRelease(0x2E, 0x03);  // C, giving character 03h with Ctrl down
    m.keyboard().queueScanCode(machine::scan::kCtrl | machine::scan::kBreak);
  }
  static constexpr uint8_t kArmBreak = 0xFF;  // no key: the mark of ctrlCWhileBusy
  static constexpr uint8_t kCtrlC = 0xFE;     // no key: the mark of ctrlC
  std::deque<uint64_t> breakDelays_;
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
