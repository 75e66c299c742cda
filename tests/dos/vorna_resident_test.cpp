// VORNA.EXE resident in DOSBox, with real keys through the X server: "VORNA 1" loads and says
// so, a second start says only that it is loaded; after the delay (the timer sixteen times as
// fast) the tubes come over the idle prompt; a key ends them, does not reach the line, and the
// screen comes back byte for byte. Loaded from where vornapc's INSTALL put it, it does the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/x_test_server.h"
#include "tests/support/dos_files.h"
#include "tests/support/dosbox.h"
#include "tests/support/dosbox_x.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The tubes' shades: a text screen shows a few colours, a scene of the tubes dozens.
size_t colours(Display* d, Window w) {
  const std::optional<test_x::Shot> shot = test_x::capture(d, w);
  if (!shot) return 0;
  return std::set<uint32_t>(shot->rgb.begin(), shot->rgb.end()).size();
}

TEST(VornaInDosbox, LoadsOnceAndTheTubesComeOverThePromptAndGoWithAKey) {
  const test::DosDrive drive({"VORNA.EXE", "DUMPKEY.EXE", "PITFAST.EXE"});
  const fs::path &c = drive.c, &scratch = drive.scratch;
  test::XDisplay x;
  ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
  ASSERT_TRUE(x.open());
  Display* const display = x.get();
  test::DosboxRun run{c, {}, {"PITFAST 16", "VORNA 1", "VORNA 1", "DUMPKEY /N 1 2"}};
  run.exitAtEnd = false;
  run.timeoutSeconds = 40;
  test::Dosbox dosbox(run, scratch, x.name());
  ASSERT_TRUE(dosbox.started());
  ASSERT_TRUE(test::waitForFile(dosbox, c / "DUMP1.DMP", test::kDumpBytes)) << "the prompt";
  const std::string before = test::readFile(c / "DUMP1.DMP");
  // The messages as DOS printed them, in order: loaded, the delay on the next line, then only
  // the already-loaded line for the second start.
  std::vector<std::string> lines;
  for (int r = 0; r < 25; ++r) lines.push_back(test::characters(before, r));
  const auto at = [&](const std::string& line) {
    return int(std::find(lines.begin(), lines.end(), line) - lines.begin());
  };
  const int loaded = at("ScreenSaver loaded.");
  ASSERT_LT(loaded, 24) << "no loaded message";
  EXPECT_EQ(lines[size_t(loaded) + 1], "Screen blank delay - 1 min.");
  EXPECT_EQ(lines[size_t(loaded) + 3], "C:\\>VORNA 1");
  EXPECT_EQ(lines[size_t(loaded) + 5], "ScreenSaver already loaded.");
  EXPECT_EQ(lines[24], "C:\\>");

  test::XKeys keys(x.name(), dosbox.pid(), scratch);
  ASSERT_TRUE(keys.found()) << "no DOSBox window on " << x.name();
  // 1080 ticks at sixteen times the rate: about 3.7 seconds.
  EXPECT_TRUE(test_frontend::eventually([&] { return colours(display, keys.window()) > 40; },
                                        std::chrono::seconds(20)))
      << "the tubes never came";
  EXPECT_TRUE(keys.type({"x"}));
  EXPECT_TRUE(keys.type({"Return"}));
  ASSERT_TRUE(test::waitForFile(dosbox, c / "DUMP2.DMP", test::kDumpBytes)) << "the next prompt";
  EXPECT_TRUE(keys.type({"e", "x", "i", "t", "Return"}));
  const test::DosboxResult result = dosbox.finish();
  EXPECT_FALSE(result.timedOut) << result.log;

  // Enter on the empty line: the prompt again, two lines further; the x went to the tubes.
  const std::string after = test::readFile(c / "DUMP2.DMP");
  EXPECT_EQ(after.substr(8, 4), std::string("\x03\x00\x18\x04", 4)) << "mode 3, cursor 24,4";
  EXPECT_EQ(test::characters(after, 22), "C:\\>");
  EXPECT_EQ(test::characters(after, 24), "C:\\>");
  for (int r = 0; r < 23; ++r) {
    EXPECT_EQ(after.substr(test::kDumpText + size_t(r) * 160, 160),
              before.substr(test::kDumpText + size_t(r + 2) * 160, 160))
        << "row " << r;
  }
}

// A round trip: INSTALL in vornapc puts the package onto a host directory (Enter at every
// question, "No" to the reboot); DOSBox, with that directory as C:, loads C:\VORNA\VORNA 1 from
// it, the tubes come after the delay over the prompt, and a key gives the prompt back.
TEST(VornaInDosbox, LoadsFromWhereVornapcInstalledItAndTheTubesCome) {
  const test::DosDrive drive;
  const test::TempDir& dir = drive.dir;
  const fs::path &c = drive.c, &scratch = drive.scratch;
  std::ofstream(dir / "install.vpcs")
      << "idle\ntype \"A:\\INSTALL\"\nkey Enter\nwait 60s\nkey Space\n"
      << "idle\nkey Enter\nidle\nkey Enter\nidle\nkey Enter\nidle\nkey Right\nkey Enter\n"
      << "idle\nkey Enter\nidle\n";
  const test::CommandResult install = test::runCommand(
      {VPC_BINARY_DIR "/host/vornapc", "--frontend", "headless", "--clock", "virtual", "--drive",
       "C=" + c.string(), "--script", (dir / "install.vpcs").string()},
      {}, dir.path(), 60);
  ASSERT_EQ(install.status, 0) << install.output;
  ASSERT_TRUE(test::readFile(c / "VORNA" / "VORNA.EXE") ==
              test::readFile(test::dosExecutable("VORNA.EXE")));
  for (const char* name : {"PITFAST.EXE", "DUMPKEY.EXE"})
    fs::copy_file(test::dosExecutable(name), c / name);

  test::XDisplay x;
  ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
  ASSERT_TRUE(x.open());
  Display* const display = x.get();
  test::DosboxRun run{c, {}, {"PITFAST 16", "C:\\VORNA\\VORNA 1", "DUMPKEY /N 1"}};
  run.exitAtEnd = false;
  run.timeoutSeconds = 40;
  test::Dosbox dosbox(run, scratch, x.name());
  ASSERT_TRUE(dosbox.started());
  ASSERT_TRUE(test::waitForFile(dosbox, c / "DUMP1.DMP", test::kDumpBytes)) << "the prompt";
  const std::string prompt = test::readFile(c / "DUMP1.DMP");
  std::vector<std::string> lines;
  for (int r = 0; r < 25; ++r) lines.push_back(test::characters(prompt, r));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "ScreenSaver loaded."), lines.end());
  test::XKeys keys(x.name(), dosbox.pid(), scratch);
  ASSERT_TRUE(keys.found()) << "no DOSBox window on " << x.name();
  EXPECT_TRUE(test_frontend::eventually([&] { return colours(display, keys.window()) > 40; },
                                        std::chrono::seconds(20)))
      << "the tubes never came";
  EXPECT_TRUE(keys.type({"x"}));
  EXPECT_TRUE(test_frontend::eventually([&] { return colours(display, keys.window()) <= 40; },
                                        std::chrono::seconds(10)))
      << "the prompt did not come back";
  EXPECT_TRUE(keys.type({"e", "x", "i", "t", "Return"}));
  EXPECT_FALSE(dosbox.finish().timedOut);
}

// The resident stack's headroom: VORNA fills it with A5h when it installs; after an activation
// STACKLOW counts from the bottom the bytes still holding it, with the offsets from the map.
uint16_t mapSymbol(const std::string& map, const std::string& name) {
  std::istringstream in(map);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string vma, lma, size, align, symbol;
    if ((words >> vma >> lma >> size >> align >> symbol) && symbol == name)
      return uint16_t(std::stoul(vma, nullptr, 16));
  }
  return 0;
}

TEST(VornaInDosbox, AnActivationLeavesTwoKilobytesOfTheResidentStackUntouched) {
  const std::string map = test::readFile(fs::path(VPC_BINARY_DIR) / "dos" / "VORNA.map");
  const uint16_t dataWord = mapSymbol(map, "__dos_data_segment");
  const uint16_t bottom = mapSymbol(map, "__stack_bottom");
  ASSERT_NE(dataWord, 0) << "no __dos_data_segment in the map";
  ASSERT_NE(bottom, 0) << "no __stack_bottom in the map";
  const test::DosDrive drive(
      {"VORNA.EXE", "DUMPKEY.EXE", "PITFAST.EXE", "STACKLOW.EXE", "WAITKEY.EXE"});
  const fs::path &c = drive.c, &scratch = drive.scratch;
  test::XDisplay x;
  ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
  ASSERT_TRUE(x.open());
  Display* const display = x.get();
  char args[32];
  std::snprintf(args, sizeof args, "STACKLOW %04X %04X 4000", dataWord, bottom);
  // STACKLOW runs after the key that ends the tubes, from the batch: the key's wait is DUMPKEY's.
  test::DosboxRun run{c, {}, {"PITFAST 16", "VORNA 1", "DUMPKEY /N 1", "WAITKEY", args}};
  run.exitAtEnd = false;
  run.timeoutSeconds = 40;
  test::Dosbox dosbox(run, scratch, x.name());
  ASSERT_TRUE(dosbox.started());
  ASSERT_TRUE(test::waitForFile(dosbox, c / "DUMP1.DMP", test::kDumpBytes)) << "the prompt";
  test::XKeys keys(x.name(), dosbox.pid(), scratch);
  ASSERT_TRUE(keys.found()) << "no DOSBox window on " << x.name();
  EXPECT_TRUE(test_frontend::eventually([&] { return colours(display, keys.window()) > 40; },
                                        std::chrono::seconds(20)))
      << "the tubes never came";
  EXPECT_TRUE(keys.type({"x"}));
  EXPECT_TRUE(keys.type({"Return"}));
  ASSERT_TRUE(test::waitForFile(dosbox, c / "STACK.TXT", 5)) << "STACKLOW wrote nothing";
  EXPECT_TRUE(keys.type({"e", "x", "i", "t", "Return"}));
  EXPECT_FALSE(dosbox.finish().timedOut);
  const int untouched = std::stoi(test::readFile(c / "STACK.TXT"));
  std::printf("resident stack: %d of 16384 bytes untouched\n", untouched);
  EXPECT_GE(untouched, 2048);
  EXPECT_LT(untouched, 16384 - 1024) << "the activation did not use the stack";
}

}  // namespace
