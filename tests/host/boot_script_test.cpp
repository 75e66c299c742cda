// Whole runs of vornapc booting DOS and the shell, followed through headless scripts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <sstream>

#include "host/command/cli.h"
#include "machine/programs.h"
#include "tests/support/temp_dir.h"

namespace {

// The exit status of vornapcMain and what it wrote to its error stream, which the tests print when
// a check fails.
struct Result {
  int status;
  std::string err;
};

// Each test first writes its files to the temporary drives and then calls run, which returns when
// the script or the machine has ended. Text captures and dumps go to a third directory, out, which
// the guest doesn't see as a drive.
class BootScript : public ::testing::Test {
 protected:
  BootScript() {
    std::filesystem::create_directories(c / "NOTES");
    // Drive A: needs its directory even in tests that put no file on it.
    std::filesystem::create_directories(a.path());
  }

  // Runs the script (one command a line) on the temporary drives A: and C:.
  Result run(const std::string& script, std::vector<std::string> extra = {}) {
    out.write("script.vpc", script);
    // The test that compares two dumps byte for byte relies on the virtual clock, since the demo
    // takes its random seed from the clock.
    std::vector<std::string> args = {"--frontend", "headless",
                                     "--clock",    "virtual",
                                     "--script",   (out / "script.vpc").string(),
                                     "--drive",    "A=" + a.path().string(),
                                     "--drive",    "C=" + c.path().string()};
    // Options of a single test, such as --run, come after the fixed ones.
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream stdoutText, stderrText;
    const int status = host::vornapcMain(args, stdoutText, stderrText);
    return {status, stderrText.str()};
  }
  std::string outFile(const std::string& name) const { return (out / name).string(); }

  test::TempDir a, c, out;
};

// The rows of a text capture that are not empty.
std::vector<std::string> shownLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Only rows of length zero are dropped; a row of blanks would count as shown.
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The whole row must match. So "before" is found only as the output of ECHO, not in the typed line
// "C:\>ECHO before".
bool shows(const std::string& text, const std::string& line) {
  for (const std::string& l : shownLines(text)) {
    if (l == line) return true;
  }
  return false;
}

TEST_F(BootScript, AutoexecEchoesAndHandsOverToAnotherBatch) {
  c.write("AUTOEXEC.BAT", "@ECHO OFF\r\nECHO Hello from AUTOEXEC\r\nREM not shown\r\nSECOND\r\n");
  c.write("SECOND.BAT", "@ECHO OFF\r\nECHO and from SECOND.BAT\r\n");
  const Result r = run("idle\ntext " + outFile("boot.txt") + "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = out.read("boot.txt");
  const std::vector<std::string> lines = shownLines(text);
  // Must be an ASSERT, because lines.back() below needs at least one row.
  ASSERT_GE(lines.size(), 3u) << text;
  EXPECT_TRUE(shows(text, "Hello from AUTOEXEC")) << text;
  EXPECT_TRUE(shows(text, "and from SECOND.BAT")) << text;
  // A search in the whole text, unlike shows, so it also catches the REM line echoed as part of a
  // longer row.
  EXPECT_EQ(text.find("not shown"), std::string::npos) << text;
  EXPECT_EQ(lines.back(), "C:\\>") << text;
}

// Ctrl+Alt+Del from a script (and a resident keyboard hook would see it): the machine boots
// again and AUTOEXEC.BAT runs again; Ctrl+C at the prompt cancels the line.
TEST_F(BootScript, RebootRunsAutoexecAgainAndCtrlCCancelsTheLine) {
  c.write("AUTOEXEC.BAT", "@ECHO OFF\r\nECHO Hello from AUTOEXEC\r\n");
  const Result r =
      run("idle\ntype \"ECHO before\"\nkey Enter\ntype \"ECHO never\"\nkey Ctrl+C\nidle\n"
          "text " +
          outFile("first.txt") + "\nreboot\nidle\ntext " + outFile("second.txt") + "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string first = out.read("first.txt");
  EXPECT_TRUE(shows(first, "before")) << first;
  EXPECT_TRUE(shows(first, "C:\\>ECHO never^C")) << first;
  // The typed line itself contains "never", so only a row that begins with the word counts as
  // output of the cancelled command.
  EXPECT_EQ(first.find("\nnever"), std::string::npos) << first;
  const std::string second = out.read("second.txt");
  EXPECT_EQ(shownLines(second).front(), "Hello from AUTOEXEC") << second;
  EXPECT_EQ(second.find("before"), std::string::npos) << "a new boot, a new screen: " << second;
}

TEST_F(BootScript, ShellCommandsShowTheirResultsInTheTextPage) {
  // The size matters below: 8 bytes for the first line and 14 for the second, line ends included,
  // make the 22 that DIR has to list.
  c.write("NOTE.TXT", "a note\r\nof two lines\r\n");
  a.write("FLOPPY.TXT", "on the floppy\r\n");
  const Result r =
      run("idle\n"
          "type \"TYPE NOTE.TXT\"\nkey Enter\nidle\n"
          "type \"DIR\"\nkey Enter\nidle\n"
          "text " +
          outFile("dir.txt") +
          "\n"
          "type \"CLS\"\nkey Enter\nidle\n"
          "type \"MD NEWDIR\"\nkey Enter\nidle\n"
          "type \"CD NEWDIR\"\nkey Enter\nidle\n"
          "type \"A:\"\nkey Enter\nidle\n"
          "type \"TYPE FLOPPY.TXT\"\nkey Enter\nidle\n"
          "type \"C:\"\nkey Enter\nidle\n"
          "text " +
          outFile("cd.txt") + "\n");
  ASSERT_EQ(r.status, 0) << r.err;

  const std::string dir = out.read("dir.txt");
  EXPECT_TRUE(shows(dir, "a note")) << dir;
  EXPECT_TRUE(shows(dir, "of two lines")) << dir;
  bool listedNote = false, listedDir = false;
  for (const std::string& line : shownLines(dir)) {
    // The name is padded to eight places before the extension. The blanks around 22 keep a size
    // such as 122 from matching.
    listedNote |= line.starts_with("NOTE     TXT") && line.find(" 22 ") != std::string::npos;
    // The S keeps this from matching the row of NOTE.TXT, where a blank follows NOTE.
    listedDir |= line.starts_with("NOTES") && line.find("<DIR>") != std::string::npos;
  }
  EXPECT_TRUE(listedNote) << dir;
  EXPECT_TRUE(listedDir) << dir;

  // MD in the guest has to reach the real directory behind drive C:.
  EXPECT_TRUE(std::filesystem::is_directory(c / "NEWDIR"));
  const std::vector<std::string> lines = shownLines(out.read("cd.txt"));
  const std::vector<std::string> expected = {
      "C:\\>MD NEWDIR", "C:\\>CD NEWDIR", "C:\\NEWDIR>A:", "A:\\>TYPE FLOPPY.TXT",
      "on the floppy",  "A:\\>C:",        "C:\\NEWDIR>"};
  // The list can be exact because CLS removed the earlier rows and shownLines drops the empty
  // ones. Its last row shows that each drive keeps its own current directory: C: comes back in
  // NEWDIR, not in the root.
  EXPECT_EQ(lines, expected);
}

TEST_F(BootScript, RunReplacesAutoexecAndExitSwitchesOffWith0) {
  c.write("AUTOEXEC.BAT", "ECHO from AUTOEXEC\r\n");
  const Result r = run("idle\ntext " + outFile("t.txt") +
                           "\ntype \"EXIT\"\nkey Enter\nidle\n"
                           "text " +
                           outFile("never.txt") + "\n",
                       {"--run", "ECHO instead"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string text = out.read("t.txt");
  EXPECT_TRUE(shows(text, "instead")) << text;
  EXPECT_EQ(text.find("from AUTOEXEC"), std::string::npos) << text;
  // EXIT switches the machine off, so the script ends there: its last text command isn't carried
  // out, and the status is 0 all the same.
  EXPECT_FALSE(std::filesystem::exists(out / "never.txt"));
}

TEST_F(BootScript, FailedExpectationEndsWith1) {
  const Result r = run("idle\nexpect-mode 3\nexpect-mode 13\nquit\n");
  EXPECT_EQ(r.status, 1);
  // The message names the third script line, so the check for mode 3 on the line before it has
  // passed.
  EXPECT_NE(r.err.find("script.vpc:3: expect-mode 13: the video mode is 03"), std::string::npos)
      << r.err;
}

TEST_F(BootScript, SameScriptTwiceGivesTheSameDump) {
  // The demo's scenes are drawn from random numbers seeded by the clock.
  const std::vector<uint8_t> image = machine::programImageFile("DEMO");
  a.write("DEMO.EXE", std::string(image.begin(), image.end()));
  const std::string steps = "wait 3s\nexpect-mode 13\n";
  // Both runs use the same drives and steps and differ only in the name of the dump file, so the
  // two dumps can be compared.
  ASSERT_EQ(run(steps + "dump " + outFile("one.bin") + "\n", {"--run", "A:\\DEMO"}).status, 0);
  ASSERT_EQ(run(steps + "dump " + outFile("two.bin") + "\n", {"--run", "A:\\DEMO"}).status, 0);
  const std::string one = out.read("one.bin");
  // Checked with ASSERT because the iterators below reach 64012 bytes into the dump.
  ASSERT_EQ(one.size(), 68780u);
  EXPECT_EQ(one, out.read("two.bin"));
  // The 64000 pixels of the 320 x 200 picture start after the first 12 bytes.
  const std::set<char> colours(one.begin() + 12, one.begin() + 12 + 64000);
  // Two empty pictures would be equal as well, so this makes sure that something had been drawn.
  EXPECT_GT(colours.size(), 2u) << "the picture should show the tubes";
}

TEST_F(BootScript, RelativeOutputFilesAreRelativeToTheCurrentDirectory) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(out.path());
  const Result r = run("idle\ntext here.txt\n");
  // The current directory belongs to the whole process, so it is put back before the checks and
  // the tests that follow.
  std::filesystem::current_path(before);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(out / "here.txt"));
}

}  // namespace
