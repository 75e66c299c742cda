// The vornapc command's contract: exit statuses and messages of runs that never get to boot.
#include "host/command/cli.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/temp_dir.h"

namespace {

struct Result {
  int status;
  std::string out;
  std::string err;
};

// Runs the command's main function inside the test process, with string streams in place of
// standard output and error, so that a test can check the two apart.
Result vornapc(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = host::vornapcMain(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(Cli, HelpAndVersionPrintToStandardOutputAndExit0) {
  const Result help = vornapc({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--frontend window|terminal|headless"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const Result version = vornapc({"--version"});
  EXPECT_EQ(version.status, 0);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // text begins with this prefix.
  EXPECT_EQ(version.out.rfind("vornapc ", 0), 0u);
}

TEST(Cli, WhatCannotStartExitsWith2AndSaysWhy) {
  test::TempDir dir;
  // The first line is accepted and the second is not, which is why the message is expected to name
  // bad.vpc:2.
  dir.write("bad.vpc", "idle\nwait 3 s\n");
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--nonsense"}, "vornapc: unknown option --nonsense (vornapc --help lists the options)\n"},
      {{"--frontend", "headless", "--script", (dir / "none.vpc").string()},
       "none.vpc: cannot read"},
      {{"--frontend", "headless", "--script", (dir / "bad.vpc").string()}, "bad.vpc:2: "},
      {{"--drive", "C=" + (dir / "missing").string()}, "missing is not a directory"},
      {{"--frontend", "headless", "--speed", "4"}, "--speed"},
  };
  // Every message must also start with the command's name, whatever the case looks for further on.
  for (const auto& c : cases) {
    const Result r = vornapc(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0];
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("vornapc: ", 0), 0u) << r.err;
  }
}

}  // namespace
