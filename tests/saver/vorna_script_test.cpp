// VORNA typed at the vornapc prompt, driven by headless scripts under the virtual clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/headless_run.h"

namespace {

const std::string scripts = std::string(VPC_SOURCE_DIR) + "/tests/saver/scripts/";

int runVornapc(const test::TempDir& dir, const std::string& script, const std::string& command) {
  return test::runHeadless(dir, scripts + script, command);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The help text as five consecutive lines below a blank screen (mode 3 cleared it).
void expectHelp(const std::string& text) {
  const std::vector<std::string> lines = linesOf(text);
  size_t first = 0;
  while (first < lines.size() && lines[first] != "VORNA ScreenSaver Version 1.0") ++first;
  ASSERT_LT(first + 4, lines.size()) << text;
  EXPECT_NE(lines[first + 1], "");
  EXPECT_EQ(lines[first + 2], "If You want to use this program as a screensaver,");
  EXPECT_EQ(lines[first + 3], "set a screen blank delay in command line.");
  EXPECT_EQ(lines[first + 4], "For example: VORNA 2 (for 2 minutes).");
  for (size_t i = 0; i < first; ++i) EXPECT_EQ(lines[i], "") << "row " << i;
}

TEST(VornaScript, WithoutArgumentShowsTheTubesThenTheHelp) {
  test::TempDir dir;
  ASSERT_EQ(runVornapc(dir, "vorna_help.vpc", "A:\\VORNA"), 0);
  EXPECT_GT(std::filesystem::file_size(dir / "tubes.png"), 1000u);
  expectHelp(dir.read("help.txt"));
}

TEST(VornaScript, DelayZeroWithParametersIsTheSameEveryTime) {
  test::TempDir first, second;
  ASSERT_EQ(runVornapc(first, "vorna_parameters.vpc", "A:\\VORNA 0911101"), 0);
  ASSERT_EQ(runVornapc(second, "vorna_parameters.vpc", "A:\\VORNA 0911101"), 0);
  expectHelp(first.read("help.txt"));
  const std::string dump = first.read("tubes.dump");
  ASSERT_EQ(dump.size(), 68780u);
  EXPECT_EQ(dump.substr(0, 9), std::string("VPCDUMP1") + char(0x13));
  EXPECT_EQ(dump, second.read("tubes.dump"));
  EXPECT_EQ(first.read("tubes.png"), second.read("tubes.png"));
  // Black clears and figures on them: the picture is neither blank nor the logo alone
  // (20 x 30 = 600 pixels).
  const std::string screen = dump.substr(12, 64000);
  EXPECT_GT(std::count(screen.begin(), screen.end(), '\0'), 1000);
  EXPECT_GT(64000 - std::count(screen.begin(), screen.end(), '\0'), 700);
}

}  // namespace
