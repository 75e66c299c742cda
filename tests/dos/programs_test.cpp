// The package's programs built for DOS, run in DOSBox beside the same runs in vornapc: with
// the time of day pinned on both sides the random numbers repeat, so the screens must agree
// byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/command/cli.h"
#include "saver/messages.h"
#include "tests/host/x_test_server.h"
#include "tests/support/dos_files.h"
#include "tests/support/dosbox.h"
#include "tests/support/dosbox_x.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// vornapc's dump: "VPCDUMP1", mode, page, cursor column and row, then the 64,000 pixels, the
// DAC (768 bytes) and the 4,000 bytes of the text page.
constexpr const char* kPinnedTicks = "600000";

// The first place two dumps differ, named for a reader.
std::string firstDifference(const std::string& a, const std::string& b, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    if (a[i] == b[i]) continue;
    std::ostringstream out;
    if (i < test::kDumpDac) {
      out << "pixel row " << (i - test::kDumpPixels) / 320 << " column "
          << (i - test::kDumpPixels) % 320;
    } else if (i < test::kDumpText) {
      out << "DAC entry " << (i - test::kDumpDac) / 3;
    } else {
      out << "text cell " << (i - test::kDumpText) / 2;
    }
    out << ": " << int(uint8_t(a[i])) << " against " << int(uint8_t(b[i]));
    return out.str();
  }
  return "";
}

// A command run in vornapc headless under the virtual clock with the time of day pinned;
// the script's dumps land in dir.
void runInVornapc(const test::TempDir& dir, const std::string& script, const std::string& command) {
  fs::create_directories(dir / "c");
  const fs::path scriptPath = dir / "run.vpc";
  std::ofstream(scriptPath) << script;
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  std::ostringstream out, err;
  const int status = host::vornapcMain(
      {"--frontend", "headless", "--clock", "virtual", "--pin-ticks", kPinnedTicks, "--drive",
       "C=" + (dir / "c").string(), "--script", scriptPath.string(), "--run", command},
      out, err);
  fs::current_path(before);
  EXPECT_EQ(status, 0) << err.str();
  EXPECT_EQ(err.str(), "");
}

struct DosRun : test::DosDrive {
  explicit DosRun(const std::vector<std::string>& executables) : DosDrive(executables) {}
  void run(const std::vector<std::string>& commands) {
    const test::DosboxResult result = test::runDosbox({c, {}, commands}, scratch);
    EXPECT_FALSE(result.timedOut) << "DOSBox hung; its log:\n" << result.log;
    EXPECT_EQ(result.exitStatus, 0) << result.log;
  }
};

TEST(DemoInDosbox, TheNoticeScreenEqualsVornapcsInEveryPixelTheDacAndTheMode) {
  DosRun dos({"TICKPIN.EXE", "DUMPKEY.EXE", "DEMO.EXE"});
  // DUMPKEY dumps at DEMO's one wait for a key, the notice, and presses Space.
  dos.run({std::string("TICKPIN ") + kPinnedTicks, "DUMPKEY 1", "DEMO"});
  const std::string inDosbox = test::readFile(dos.c / "DUMP1.DMP");

  test::TempDir vpc;
  runInVornapc(vpc, "idle\ndump notice.dmp\nkey Space\nidle\nquit\n", "A:\\DEMO");
  const std::string inVornapc = test::readFile(vpc / "notice.dmp");

  ASSERT_EQ(inDosbox.size(), test::kDumpBytes);
  ASSERT_EQ(inVornapc.size(), test::kDumpBytes);
  EXPECT_EQ(inDosbox.substr(0, 9), std::string("VPCDUMP1\x13", 9)) << "mode 13h in DOSBox";
  EXPECT_EQ(inDosbox.substr(0, 9), inVornapc.substr(0, 9)) << "the mode";
  EXPECT_EQ(firstDifference(inDosbox, inVornapc, test::kDumpPixels, test::kDumpDac), "");
  EXPECT_EQ(firstDifference(inDosbox, inVornapc, test::kDumpDac, test::kDumpText), "");
}

TEST(VornaInDosbox, AfterTheMarkInVector64hASecondStartSaysItIsLoadedAndEnds) {
  DosRun dos({"MARK64.EXE", "VORNA.EXE"});
  dos.run({"MARK64", "VORNA 2 > LOADED.TXT"});
  const std::string_view message = saver::kAlreadyLoadedMessage;
  EXPECT_EQ(test::readFile(dos.c / "LOADED.TXT"), message.substr(0, message.find('$')));
}

TEST(VornaInDosbox, WithoutADelayTheTubesRunUntilAKey) {
  DosRun dos({"VORNA.EXE"});
  test::XDisplay x;
  ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
  ASSERT_TRUE(x.open());
  Display* const display = x.get();
  test::DosboxRun run{dos.c, {}, {"VORNA"}};
  run.timeoutSeconds = 60;
  test::Dosbox dosbox(run, dos.scratch, x.name());
  ASSERT_TRUE(dosbox.started());
  const test::CommandResult found = test::runCommand(
      {"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(dosbox.pid())},
      {"DISPLAY=" + x.name()}, dos.scratch, 20);
  ASSERT_EQ(found.status, 0) << "no DOSBox window";
  const Window window = Window(std::stoul(found.output));
  const auto coloursShown = [&] {
    const std::optional<test_x::Shot> shot = test_x::capture(display, window);
    return shot ? std::set<uint32_t>(shot->rgb.begin(), shot->rgb.end()).size() : size_t{0};
  };
  // The tubes: the window fills with the pattern's and the beads' many colours.
  EXPECT_TRUE(
      test_frontend::eventually([&] { return coloursShown() >= 24; }, std::chrono::seconds(20)));
  test::XKeys keys(x.name(), dosbox.pid(), dos.scratch);
  ASSERT_TRUE(keys.found());
  // A key ends them: VORNA gives the help text and ends, and DOSBox with it. DOSBox can miss
  // a key typed while its window is still settling, so one more comes after a while.
  bool ended = false;
  for (int attempt = 0; attempt < 5 && !ended; ++attempt) {
    EXPECT_TRUE(keys.type({"x"}));
    ended = test_frontend::eventually([&] { return !dosbox.running(); }, std::chrono::seconds(3));
  }
  EXPECT_TRUE(ended) << "the tubes went on after the key";
  const test::DosboxResult result = dosbox.finish();
  EXPECT_FALSE(result.timedOut) << result.log;
}

// The help text's five lines as a text page holds them: characters and attributes from the
// row its title is on. Empty when the title is nowhere.
std::string helpRows(const std::string& dump) {
  const std::string text = dump.substr(test::kDumpText, 4000);
  for (int row = 0; row + 5 <= 25; ++row) {
    std::string chars;
    for (int col = 0; col < 29; ++col) chars += text[size_t((row * 80 + col) * 2)];
    if (chars == "VORNA ScreenSaver Version 1.0") return text.substr(size_t(row * 160), 5 * 160);
  }
  return "";
}

TEST(VornaInDosbox, AfterTheKeyTheHelpTextIsOnTheTextScreenAsInVornapc) {
  DosRun dos({"DUMPKEY.EXE", "KEYS.EXE", "WAITKEY.EXE", "VORNA.EXE"});
  // The key typed ahead ends the tubes at their first look at the keyboard; DUMPKEY dumps at
  // the next wait for a key, WAITKEY's.
  dos.run({"DUMPKEY 1", "KEYS x", "VORNA", "WAITKEY"});
  const std::string inDosbox = test::readFile(dos.c / "DUMP1.DMP");

  test::TempDir vpc;
  runInVornapc(vpc, "wait 2s\nkey x\nidle\ndump help.dmp\nquit\n", "A:\\VORNA");
  const std::string inVornapc = test::readFile(vpc / "help.dmp");
  ASSERT_EQ(inDosbox.size(), test::kDumpBytes);
  ASSERT_EQ(inVornapc.size(), test::kDumpBytes);
  EXPECT_EQ(inDosbox[8], 0x03) << "text mode after the tubes";
  const std::string help = helpRows(inVornapc);
  ASSERT_FALSE(help.empty()) << "no help text in vornapc";
  EXPECT_EQ(helpRows(inDosbox), help) << "the help text's rows differ";
}

}  // namespace
