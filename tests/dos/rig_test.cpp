// The DOS toolchain and the test rig in DOSBox: RIGTEST (dos/rig/rigtest.cpp), built with
// the runtime, reports what its start-up did and draws two screens; TICKPIN, KEYS and DUMPKEY
// pin the time of day, type ahead and dump the screens at the waits for a key; PITFAST speeds
// the timer; POLLKEY gives keys to a program that polls, FEEDKEY one at each wait; RESETJMP shows
// what DOSBox makes of a reboot; the watchdog ends a run that hangs; keys typed through the X
// server reach the program through the keyboard interrupt.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/x_test_server.h"
#include "tests/support/dos_files.h"
#include "tests/support/dosbox.h"
#include "tests/support/dosbox_x.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A C: drive holding the rig's executables, and room for DOSBox's own files beside it.
struct Rig : test::DosDrive {
  Rig() : DosDrive({"DUMPKEY.EXE", "TICKPIN.EXE", "KEYS.EXE", "PITFAST.EXE", "RIGTEST.EXE"}) {}
  std::string read(const std::string& name) const { return test::readFile(c / name); }
};

void expectRan(const test::DosboxResult& result) {
  EXPECT_FALSE(result.timedOut) << "DOSBox hung; its log:\n" << result.log;
  EXPECT_EQ(result.exitStatus, 0) << result.log;
}

TEST(RigInDosbox, TheRuntimeStartsRightAndTheHelpersPinTypeAndDump) {
  Rig rig;
  expectRan(test::runDosbox({rig.c, {}, {"TICKPIN 12345", "DUMPKEY 1 2", "KEYS x", "RIGTEST"}},
                            rig.scratch));
  // The static constructor, the cleared bss, 64-bit division (0x123456789ABCDEF0 by
  // 1000003), an overlapping move, the far constants (bytes 1 and 39999 of i × 7, the
  // text, below the data group), the heap (a grown string, freed neighbours merged), the pinned
  // time of day twice; the key typed ahead, then DUMPKEY's Space at each of the two waits.
  EXPECT_EQ(rig.read("RIGTEST.TXT"),
            "constructor 1234 bss zero division 1311764532170 193810 move ababcdeh "
            "far far text 07B9 below heap 304 h9 merged time 12345 12345 keys 2D78 3920 3920\r\n");

  const std::string graphics = rig.read("DUMP1.DMP");
  ASSERT_EQ(graphics.size(), test::kDumpBytes);
  EXPECT_EQ(graphics.substr(0, 12), std::string("VPCDUMP1\x13\0\0\0", 12)) << "mode 13h";
  int wrong = 0;
  for (int row = 0; row < 200; ++row) {
    for (int column = 0; column < 320; ++column) {
      wrong +=
          uint8_t(graphics[test::kDumpPixels + row * 320 + column]) != uint8_t(row + 2 * column);
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels not as drawn";
  EXPECT_EQ(graphics.substr(test::kDumpDac + 7 * 3, 3), "\x10\x20\x30") << "DAC entry 7 as set";
  EXPECT_EQ(graphics.substr(test::kDumpDac + 15 * 3, 3), "\x3F\x3F\x3F")
      << "the standard palette's white";

  const std::string text = rig.read("DUMP2.DMP");
  ASSERT_EQ(text.size(), test::kDumpBytes);
  EXPECT_EQ(text.substr(0, 12), std::string("VPCDUMP1\x03\0\x07\x03", 12)) << "mode 3, cursor 7,3";
  std::string shown;
  for (int i = 0; i < 8; ++i) {
    shown += text[test::kDumpText + (5 * 80 + 10 + i) * 2];
    EXPECT_EQ(text[test::kDumpText + (5 * 80 + 10 + i) * 2 + 1], '\x1E');
  }
  EXPECT_EQ(shown, "RIG TEXT");
  EXPECT_EQ(text.substr(test::kDumpText, 2), std::string(" \x07"))
      << "the rest of the screen blank";
  EXPECT_FALSE(fs::exists(rig.c / "DUMP3.DMP"));
}

TEST(RigInDosbox, PitfastMakesTheTimerTickFasterAndOnePutsItBack) {
  Rig rig;
  expectRan(test::runDosbox(
      {rig.c,
       {},
       {"PITFAST 16", "RIGTEST PIT", "COPY RIGTEST.TXT FAST.TXT", "PITFAST 1", "RIGTEST PIT"}},
      rig.scratch));
  // Channel 0 counts down from its divisor each tick: 4096 sixteen times as fast, else 65536.
  const std::string fast = rig.read("FAST.TXT");
  const std::string normal = rig.read("RIGTEST.TXT");
  ASSERT_EQ(fast.rfind("largest count ", 0), 0u) << fast;
  ASSERT_EQ(normal.rfind("largest count ", 0), 0u) << normal;
  EXPECT_LT(std::stoul(fast.substr(14)), 4096u);
  EXPECT_GT(std::stoul(normal.substr(14)), 4096u);
}

TEST(RigInDosbox, AFloppyImageIsDriveA) {
  Rig rig;
  const fs::path image = rig.dir / "rig.img";
  ASSERT_EQ(
      test::runCommand({"mformat", "-C", "-f", "1440", "-v", "RIG", "-i", image.string(), "::"}, {},
                       rig.scratch)
          .status,
      0);
  ASSERT_EQ(
      test::runCommand({"mcopy", "-i", image.string(), (rig.c / "TICKPIN.EXE").string(), "::"}, {},
                       rig.scratch)
          .status,
      0);
  fs::remove(rig.c / "TICKPIN.EXE");
  expectRan(test::runDosbox(
      {rig.c,
       image,
       {"COPY A:\\TICKPIN.EXE C:\\FROMA.EXE", "A:", "TICKPIN 7", "C:", "RIGTEST PIT"}},
      rig.scratch));
  EXPECT_EQ(rig.read("FROMA.EXE"), test::readFile(test::dosExecutable("TICKPIN.EXE")));
  EXPECT_NE(rig.read("RIGTEST.TXT"), "") << "back on C: after running from A:";
}

// POLLKEY's keys come at the program's Nth look for one, all at once, in their order.
TEST(RigInDosbox, PollkeyPutsItsKeysAtTheNthLook) {
  Rig rig;
  fs::copy_file(test::dosExecutable("POLLKEY.EXE"), rig.c / "POLLKEY.EXE");
  expectRan(
      test::runDosbox({rig.c, {}, {"POLLKEY 5 3920 1C0D 011B", "RIGTEST POLL"}}, rig.scratch));
  EXPECT_EQ(rig.read("RIGTEST.TXT"), "looks 5 keys 3920 1C0D 011B\r\n");
}

// FEEDKEY's keys come one at a time, each at a wait for a key that finds the buffer empty: a
// key typed ahead is read first, DUMPKEY /N loaded after it dumps the wait before the key, and
// what is left of the list stays unused.
TEST(RigInDosbox, FeedkeyGivesItsKeysOneAtEachWait) {
  Rig rig;
  fs::copy_file(test::dosExecutable("FEEDKEY.EXE"), rig.c / "FEEDKEY.EXE");
  expectRan(test::runDosbox(
      {rig.c, {}, {"FEEDKEY 1C0D 011B 3062", "DUMPKEY /N 2", "KEYS x", "RIGTEST"}}, rig.scratch));
  const std::string report = rig.read("RIGTEST.TXT");
  EXPECT_NE(report.find(" keys 2D78 1C0D 011B\r\n"), std::string::npos) << report;
  const std::string text = rig.read("DUMP2.DMP");
  ASSERT_EQ(text.size(), test::kDumpBytes) << "no dump at the second wait";
  EXPECT_EQ(text[8], '\x03') << "the text screen, dumped before its key";
}

TEST(RigInDosbox, TheWatchdogEndsARunThatWaitsForever) {
  Rig rig;
  test::DosboxRun run{rig.c, {}, {"RIGTEST"}};  // no key ever comes
  run.timeoutSeconds = 3;
  const test::DosboxResult result = test::runDosbox(run, rig.scratch);
  EXPECT_TRUE(result.timedOut);
  EXPECT_NE(rig.read("RIGTEST.TXT").find("constructor 1234"), std::string::npos)
      << "it ran as far as its first wait";
}

// A program's reboot (the far jump to FFFF:0000): a real PC restarts; DOSBox 0.74 says
// "Reboot requested, quitting now." and ends at once, with nothing after it run. The DOSBox
// runs of SETVORNA and INSTALL that answer their reboot question with Y expect just this.
TEST(RigInDosbox, TheResetJumpEndsDosboxAsItsReboot) {
  Rig rig;
  fs::copy_file(test::dosExecutable("RESETJMP.EXE"), rig.c / "RESETJMP.EXE");
  const test::DosboxResult result = test::runDosbox(
      {rig.c, {}, {"RESETJMP > JUMPED.TXT", "ECHO after > AFTER.TXT"}}, rig.scratch);
  expectRan(result);
  EXPECT_NE(result.log.find("Reboot requested, quitting now."), std::string::npos) << result.log;
  EXPECT_EQ(rig.read("JUMPED.TXT"), "jumping to FFFF:0000\r\n");
  EXPECT_FALSE(fs::exists(rig.c / "AFTER.TXT")) << "DOSBox went on after the reboot";
}

TEST(RigInDosbox, KeysTypedThroughTheXServerReachTheProgram) {
  Rig rig;
  test::XDisplay x;
  ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
  // DOSBox gives up at once when the display does not answer yet.
  ASSERT_TRUE(x.open());
  test::DosboxRun run{rig.c, {}, {"RIGTEST"}};
  run.timeoutSeconds = 30;
  test::Dosbox dosbox(run, rig.scratch, x.name());
  ASSERT_TRUE(dosbox.started());
  // RIGTEST writes its report once before its first wait.
  ASSERT_TRUE(test_frontend::eventually([&] { return fs::exists(rig.c / "RIGTEST.TXT"); },
                                        std::chrono::seconds(20)))
      << dosbox.finish().log;
  test::XKeys keys(x.name(), dosbox.pid(), rig.scratch);
  ASSERT_TRUE(keys.found()) << "no DOSBox window on " << x.name();
  EXPECT_TRUE(keys.type({"q", "w", "e"}));
  expectRan(dosbox.finish());
  const std::string report = rig.read("RIGTEST.TXT");
  EXPECT_NE(report.find("keys 1071 1177 1265\r\n"), std::string::npos) << report;
}

}  // namespace
