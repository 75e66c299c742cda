#pragma once
// Boots the machine into the shell with a typist that switches the machine off when the keys it
// was given are typed.
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "machine/keyboard.h"
#include "machine/keyboard_layout.h"
#include "machine/pc/pc.h"
#include "tests/machine/dos_fixture.h"
#include "tests/support/typist.h"

namespace shelltest {

using namespace dostest;

using test::Typist;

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
  Typist typist{Typist::WhenDone::kPowerOff};
};

}  // namespace shelltest
