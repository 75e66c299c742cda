// Machine time in whole runs: a busy guest under the real clock is held to the host's pace,
// the longest wait a script can give ends at once, and a batch loop lets `idle` time out
// after its ten virtual minutes without taking them in wall time.
#include <gtest/gtest.h>

#include <sstream>

#include "frontend_process.h"
#include "host/command/cli.h"
#include "host/drives.h"
#include "host/headless.h"
#include "host/script.h"
#include "host/session.h"
#include "machine/pc/pc.h"
#include "package/package.h"
#include "tests/support/temp_dir.h"

namespace {

struct RunResult {
  int status;
  std::string err;
};

RunResult vornapc(const test::TempDir& dir, const std::string& script,
                  std::vector<std::string> args) {
  std::filesystem::create_directories(dir / "c");
  dir.write("s.vpc", script);
  std::vector<std::string> all = {"--frontend", "headless",
                                  "--drive",    "C=" + (dir / "c").string(),
                                  "--script",   (dir / "s.vpc").string()};
  all.insert(all.end(), args.begin(), args.end());
  std::ostringstream out, err;
  const int status = host::vornapcMain(all, out, err);
  return {status, err.str()};
}

// At speed 9 the tubes never wait; after ten machine seconds at 20 times the host's pace the
// machine's time lies no more than 3 ticks ahead of where the host's clock has come (times
// the speed), as the clock reads the host.
TEST(MachineTimeRun, TheRealClockHoldsABusyGuestToTheHostsPace) {
  test::TempDir c;
  const std::optional<std::filesystem::path> disk = host::packageDiskDirectory();
  ASSERT_TRUE(disk);
  machine::MachineConfig config;
  config.clock = machine::ClockKind::kReal;
  config.speed = 20;
  machine::Pc pc(config);
  package::registerPackage(pc.machine.programs());
  pc.dos.addDrive({'A', *disk, true, true, std::nullopt});
  pc.dos.addDrive({'C', c.path(), false, true, std::nullopt});
  pc.dos.setBootCommand("A:\\VORNA 0911111");
  host::HeadlessFrontend headless;
  std::ostringstream diagnostics;
  host::Session session(headless, false, host::parseScript("wait 10s\nquit\n", "s.vpc"),
                        diagnostics);
  EXPECT_EQ(session.run(pc), 0) << diagnostics.str();
  machine::Machine& m = pc.machine;
  EXPECT_GE(m.now(), machine::countsFromSeconds(10));
  EXPECT_LE(m.now(), m.clock().hostCounts() + 3 * machine::kTickCounts);
}

TEST(MachineTimeRun, TheLongestWaitEndsAtOnceAtAnIdlePrompt) {
  test::TempDir dir;
  const RunResult r =
      vornapc(dir, "wait 4294967295s\ntext " + (dir / "t.txt").string() + "\nquit\n",
              {"--clock", "virtual", "--run", "REM"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(dir.read("t.txt").find(">"), std::string::npos);
}

TEST(MachineTimeRun, ABatchLoopLetsIdleTimeOutAfterTenVirtualMinutes) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "c");
  dir.write("c/A.BAT", "ECHO A\r\nB\r\n");
  dir.write("c/B.BAT", "ECHO B\r\nA\r\n");
  const RunResult r = vornapc(dir, "idle\n", {"--clock", "virtual", "--run", "C:\\A"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("idle: the guest did not wait for a key within 10 minutes"),
            std::string::npos)
      << r.err;
}

// Paused under the real clock, the machine's time goes on with the host's: the script's wait
// ends, its next key ends the pause (and is not kept) and the machine carries on. A machine
// whose time stood still in the pause never got there. Its own process, so that a pause that
// never ends fails instead of hanging the tests.
TEST(MachineTimeRun, UnderTheRealClockAScriptsKeyEndsAPause) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "c");
  dir.write("s.vpc",
            "idle\nkey Pause\nwait 1s\nkey Enter\ntype \"ECHO RESUMED\"\nkey Enter\n"
            "idle\ntext " +
                (dir / "t.txt").string() + "\nquit\n");
  test_frontend::ChildProcess run(
      {test_frontend::vornapcPath().string(), "--frontend", "headless", "--clock", "real",
       "--drive", "C=" + (dir / "c").string(), "--script", (dir / "s.vpc").string()},
      {}, -1, (dir / "log.txt").string());
  ASSERT_TRUE(run.started());
  EXPECT_EQ(run.waitFor(std::chrono::seconds(30)), std::optional<int>(0)) << dir.read("log.txt");
  const std::string text = dir.read("t.txt");
  EXPECT_NE(text.find("C:\\>ECHO RESUMED\nRESUMED"), std::string::npos) << text;
  EXPECT_EQ(text.find("C:\\>\nC:\\>"), std::string::npos)
      << "the Enter that ended the pause is not kept";
}

}  // namespace
