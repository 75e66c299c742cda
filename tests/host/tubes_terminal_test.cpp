// vornatubes --terminal in tmux: the tubes fill the pane in block symbols, and the first key or
// a hang-up ends the run with the terminal as it was (main screen, cursor, echo and line
// editing).
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "frontend_process.h"
#include "tests/support/temp_dir.h"
#include "tmux_pane.h"

namespace {
using namespace std::chrono_literals;
using test_tmux::shellQuoted;

class TubesInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test_frontend::haveTool("tmux")) GTEST_SKIP() << "tmux is not installed";
    pane.emplace("vpc-tubes-test-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  // `environment` is put before the command (NAME=VALUE ...).
  void launch(const std::string& options, const std::string& environment = "") {
    const std::string tubes = std::string(VPC_BINARY_DIR) + "/host/vornatubes";
    const std::string script =
        "trap true INT; ulimit -c 0; unset DISPLAY XSCREENSAVER_WINDOW; " + environment +
        " TMPDIR=" + shellQuoted(home.path().string()) + " " + shellQuoted(tubes) + " " + options +
        " 2>" + shellQuoted((home / "err.txt").string()) + "; echo $? > " +
        shellQuoted((home / "status").string()) + "; stty -a > " +
        shellQuoted((home / "stty.txt").string()) + "; echo AFTER-TUBES; exec sleep 600";
    pane->start(script, 80, 25);
  }

  // The picture in block symbols (half blocks, quadrants, sextants), over much of the pane.
  bool showsTubes() {
    return test_frontend::eventually([&] { return blockSymbols(pane->screen()) > 100; }, 20s);
  }
  static size_t blockSymbols(const std::string& utf8) {
    size_t count = 0;
    for (size_t i = 0; i < utf8.size();) {
      const auto c = static_cast<unsigned char>(utf8[i]);
      const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      uint32_t code = length == 1 ? c : c & (0x7F >> length);
      for (size_t k = 1; k < length && i + k < utf8.size(); ++k) {
        code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      }
      count += (code >= 0x2580 && code <= 0x259F) || (code >= 0x1FB00 && code <= 0x1FB3B);
      i += length;
    }
    return count;
  }
  int tubesPid() {
    const std::string shell = pane->format("#{pane_pid}");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = 0;
    children >> pid;
    return pid;
  }
  void expectTerminalRestored(const std::string& messages = "") {
    ASSERT_TRUE(test_frontend::eventually(
        [&] { return test_tmux::hasLine(pane->screen(), "AFTER-TUBES"); }, 10s))
        << pane->screen() << home.read("err.txt");
    EXPECT_EQ(pane->format("#{alternate_on}"), "0");
    EXPECT_EQ(pane->format("#{cursor_flag}"), "1");
    const std::string stty = home.read("stty.txt");
    EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
    EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
    EXPECT_EQ(home.read("status"), "0\n") << home.read("err.txt");
    EXPECT_EQ(home.read("err.txt"), messages);
    // The machine's private drive went with it.
    for (const auto& e : std::filesystem::directory_iterator(home.path())) {
      EXPECT_EQ(e.path().filename().string().rfind("vornatubes-", 0), std::string::npos)
          << e.path();
    }
  }

  test::TempDir home;
  std::optional<test_tmux::TmuxPane> pane;
};

TEST_F(TubesInTmux, ShowsTheTubesUntilAKey) {
  launch("--terminal");
  ASSERT_TRUE(showsTubes()) << pane->screen() << home.read("err.txt");
  EXPECT_EQ(pane->format("#{alternate_on}"), "1");
  EXPECT_EQ(pane->format("#{cursor_flag}"), "0");
  // No line about vornapc's keys: any key ends the saver.
  EXPECT_EQ(pane->screen().find("vornapc"), std::string::npos) << pane->screen();
  pane->press("x");
  expectTerminalRestored();
}

TEST_F(TubesInTmux, AHangUpEndsItAndRestoresTheTerminal) {
  launch("--terminal");
  ASSERT_TRUE(showsTubes()) << pane->screen() << home.read("err.txt");
  const int pid = tubesPid();
  ASSERT_GT(pid, 0);
  kill(pid, SIGHUP);
  expectTerminalRestored();
}

// Unasked, it would open a window; where the display cannot be opened, the terminal it was
// started from shows the tubes, and says why afterwards.
TEST_F(TubesInTmux, ADisplayThatCannotBeOpenedLeavesTheTerminal) {
  launch("-speed 7", "DISPLAY=:999");
  ASSERT_TRUE(showsTubes()) << pane->screen() << home.read("err.txt");
  pane->press("Enter");
  expectTerminalRestored(
      "vornatubes: cannot open the X display :999; showing the tubes in this terminal instead\n");
}

}  // namespace
