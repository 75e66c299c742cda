// VORNA typed at the vornapc prompt, driven by headless scripts under the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/headless_run.h"

namespace {

// Runs vornapc headless with a script and a command, once or twice per test, in fresh temporary
// directories, then judges the run by the files left there: text screens, pictures and binary
// dumps. The exit status is asserted before those files are read, so a failed run stops the test
// early. Text captures are searched or compared line by line, while dumps are compared whole or
// reduced to the part that describes a text screen.
const std::string scripts = std::string(VPC_SOURCE_DIR) + "/tests/saver/scripts/";

int runVornapc(const test::TempDir& dir, const std::string& script, const std::string& command) {
  return test::runHeadless(dir, scripts + script, command);
}

// Empty lines are kept, since expectHelp checks the blank rows by index; a final newline adds no
// extra line.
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
  // Also catches a missing title: the search then stops at lines.size(), and first + 4 is out of
  // range. The assertion leaves only this helper, so the calling test goes on.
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
  // The dump opens with eight signature characters, and the mode byte follows at offset 8.
  EXPECT_EQ(dump.substr(0, 9), std::string("VPCDUMP1") + char(0x13));
  // Two separate runs with the same digits must agree in every byte, so the animation may not
  // depend on anything that differs between runs.
  EXPECT_EQ(dump, second.read("tubes.dump"));
  EXPECT_EQ(first.read("tubes.png"), second.read("tubes.png"));
  // Black clears and figures on them: the picture is neither blank nor the logo alone
  // (20 x 30 = 600 pixels).
  const std::string screen = dump.substr(12, 64000);
  EXPECT_GT(std::count(screen.begin(), screen.end(), '\0'), 1000);
  EXPECT_GT(64000 - std::count(screen.begin(), screen.end(), '\0'), 700);
}

// What the prompt session shows and where: the dump's mode, page and cursor, its DAC and the
// text page; the graphics memory behind a text screen is left out.
std::string textState(const std::string& dump) {
  // The size is checked before substr, which throws when its start lies past the end. Two bad
  // dumps would both give an empty string and compare equal, but the failed expectation has
  // already marked the test.
  EXPECT_EQ(dump.size(), 68780u);
  if (dump.size() != 68780u) return {};
  // Four bytes after the signature, then everything from offset 64012: 68780 - 64012 leaves 4768
  // bytes.
  return dump.substr(8, 4) + dump.substr(12 + 64000);
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Binary mode keeps the CR LF pairs of the batch text as given on every host.
void writeBatch(const test::TempDir& dir, const std::string& name, const std::string& text) {
  std::filesystem::create_directories(dir / "c");
  std::ofstream(dir / "c" / name, std::ios::binary) << text;
}

TEST(SaverScript, TheTubesComeAfterTheDelayAndThePromptComesBackAsItWas) {
  test::TempDir dir;
  ASSERT_EQ(runVornapc(dir, "saver_prompt.vpc", "A:\\VORNA 1"), 0);
  const std::vector<std::string> loaded = linesOf(dir.read("loaded.txt"));
  const auto at = std::find(loaded.begin(), loaded.end(), "ScreenSaver loaded.");
  // Must come before the next check, because at + 1 is not valid when at is already the end.
  ASSERT_NE(at, loaded.end()) << dir.read("loaded.txt");
  ASSERT_NE(at + 1, loaded.end());
  EXPECT_EQ(*(at + 1), "Screen blank delay - 1 min.");
  EXPECT_GT(std::filesystem::file_size(dir / "tubes.png"), 1000u);
  EXPECT_EQ(dir.read("after.txt"), dir.read("before.txt"));
  // Adds what the text capture cannot show: the mode, page, cursor and DAC must be restored as
  // well.
  EXPECT_EQ(textState(dir.read("after.dump")), textState(dir.read("before.dump")));
  // Makes sure that the state used for comparison was itself taken in text mode 3.
  EXPECT_EQ(dir.read("before.dump")[8], 0x03);
  // The ending key x never reached the line: Enter runs ECHO HELLO as typed.
  const std::string ran = dir.read("ran.txt");
  EXPECT_NE(ran.find("C:\\>ECHO HELLO\nHELLO\n"), std::string::npos) << ran;
  EXPECT_EQ(ran.find("HELLOx"), std::string::npos) << ran;
}

TEST(SaverScript, ASecondStartOnlySaysItIsLoadedAndTheFirstDelayStays) {
  test::TempDir dir;
  ASSERT_EQ(runVornapc(dir, "saver_second_load.vpc", "A:\\VORNA 1"), 0);
  const std::string text = dir.read("second.txt");
  // The two messages are counted apart, since "ScreenSaver loaded." does not occur inside
  // "ScreenSaver already loaded.". The single delay line belongs to the first start, so the second
  // one printed none.
  EXPECT_EQ(count(text, "ScreenSaver loaded."), 1u) << text;
  EXPECT_EQ(count(text, "ScreenSaver already loaded."), 1u) << text;
  EXPECT_EQ(count(text, "Screen blank delay"), 1u) << text;
  EXPECT_NE(text.find("C:\\>A:\\VORNA 5\n\nScreenSaver already loaded.\n"), std::string::npos)
      << text;
}

TEST(SaverScript, NeverInTheMonochromeMode) {
  test::TempDir dir;
  ASSERT_EQ(runVornapc(dir, "saver_mono.vpc", "A:\\VORNA 1"), 0);
  EXPECT_NE(dir.read("mono.txt").find("C:\\>"), std::string::npos);
}

TEST(SaverScript, DuringPauseTheEndingKeyIsTheSaversAndTheNextOneEndsThePause) {
  test::TempDir dir;
  writeBatch(dir, "GO.BAT", "@ECHO OFF\r\nA:\\VORNA 1\r\nPAUSE\r\nECHO after\r\n");
  ASSERT_EQ(runVornapc(dir, "saver_pause.vpc", "GO"), 0);
  const std::string pause = dir.read("pause.txt");
  EXPECT_NE(pause.find("Press any key to continue . . ."), std::string::npos) << pause;
  // Had the ending key reached PAUSE, the batch file would have gone on and "after" would stand on
  // this screen.
  EXPECT_EQ(dir.read("restored.txt"), pause);
  const std::string after = dir.read("after.txt");
  EXPECT_NE(after.find("Press any key to continue . . .\nafter\n"), std::string::npos) << after;
}

TEST(SaverScript, NeverOverTheDemosNoticeWaitingTenMinutes) {
  test::TempDir dir;
  writeBatch(dir, "GO.BAT", "@ECHO OFF\r\nA:\\VORNA 1\r\nA:\\DEMO\r\n");
  ASSERT_EQ(runVornapc(dir, "saver_graphics.vpc", "GO"), 0);
  const std::string waiting = dir.read("waiting.dump");
  // Without the size check, two empty dumps would pass as an unchanged picture.
  ASSERT_EQ(waiting.size(), 68780u);
  // Compared inside EXPECT_TRUE, so a failure prints the short message instead of two binary
  // dumps.
  EXPECT_TRUE(waiting == dir.read("later.dump")) << "the notice's picture changed";
}

TEST(SaverScript, NeverOverItsOwnForegroundRun) {
  test::TempDir dir;
  // The first start goes resident with a delay of one minute; the second has no argument and must
  // still run in the foreground to its help text.
  writeBatch(dir, "GO.BAT", "@ECHO OFF\r\nA:\\VORNA 1\r\nA:\\VORNA\r\n");
  ASSERT_EQ(runVornapc(dir, "saver_foreground.vpc", "GO"), 0);
  expectHelp(dir.read("help.txt"));
}

}  // namespace
