// The saver's DOS handler pieces in DOSBox, in ACTTEST (dos/rig/acttest.cpp): the keyboard and
// disk handlers, the tick handler with the timer frame finder, the activation routine's entry
// and exit on a resident stack. Twenty activations over a program that checks every register
// after each interrupt (REGLOOP) leave it all as it was, its text screen and cursor too, also
// under a chained INT 08h hook loaded before (CHAIN08); mode 13h and disk calls keep the
// activation away, text mode does not (HOLD).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/dos_files.h"
#include "tests/support/dosbox.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(ActivationInDosbox,
     TwentyActivationsLeaveEveryRegisterAndTheScreenAndOnlyTextModeLetsThemCome) {
  test::TempDir dir;
  const fs::path c = dir / "c", scratch = dir / "scratch";
  fs::create_directories(c);
  fs::create_directories(scratch);
  for (const char* name :
       {"ACTTEST.EXE", "DUMPKEY.EXE", "REGLOOP.EXE", "HOLD.EXE", "PITFAST.EXE"}) {
    fs::copy_file(test::dosExecutable(name), c / name);
  }
  // Ticks eight times as fast; an activation after 3 idle ticks; DUMPKEY ends each show with
  // a key put into the buffer (no keyboard interrupt: the count is not restarted by it).
  const test::DosboxResult result = test::runDosbox(
      {c,
       {},
       {"PITFAST 8", "ACTTEST 3", "DUMPKEY /P", "REGLOOP 20", "HOLD GRAPHICS 40",
        "COPY HOLD.TXT GRAPH.TXT", "HOLD DISK 40", "COPY HOLD.TXT DISK.TXT", "HOLD TEXT 40"}},
      scratch);
  ASSERT_FALSE(result.timedOut) << result.log;
  // An activation may span ticks at this pace: REGLOOP stops once it has seen 20 or more.
  const std::string registers = test::readFile(c / "REGLOOP.TXT");
  ASSERT_EQ(registers.rfind("activations ", 0), 0u) << registers;
  EXPECT_GE(std::stoul(registers.substr(12)), 20u) << registers;
  EXPECT_NE(registers.find(" mismatches 0 screen 1\r\n"), std::string::npos) << registers;
  EXPECT_EQ(test::readFile(c / "GRAPH.TXT"), "activations 0\r\n") << "never over mode 13h";
  EXPECT_EQ(test::readFile(c / "DISK.TXT"), "activations 0\r\n") << "a disk call on every tick";
  const std::string text = test::readFile(c / "HOLD.TXT");
  ASSERT_EQ(text.rfind("activations ", 0), 0u) << text;
  EXPECT_GE(std::stoul(text.substr(12)), 5u) << "in text mode they come, again and again";

  // Again under a timer hook that calls the BIOS (the frame then lies 18 bytes up).
  fs::remove(c / "REGLOOP.TXT");
  const test::DosboxResult chained = test::runDosbox(
      {c, {}, {"PITFAST 8", "CHAIN08", "ACTTEST 3", "DUMPKEY /P", "REGLOOP 20"}}, scratch);
  ASSERT_FALSE(chained.timedOut) << chained.log;
  const std::string underHook = test::readFile(c / "REGLOOP.TXT");
  ASSERT_EQ(underHook.rfind("activations ", 0), 0u) << underHook;
  EXPECT_GE(std::stoul(underHook.substr(12)), 20u) << underHook;
  EXPECT_NE(underHook.find(" mismatches 0 screen 1\r\n"), std::string::npos) << underHook;
}

}  // namespace
