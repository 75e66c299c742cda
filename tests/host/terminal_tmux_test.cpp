// The terminal front-end in tmux: it boots to the greeting and the prompt, keys typed into the
// pane reach the shell, and when the machine is switched off (or the process is terminated)
// the terminal is as it was: main screen, cursor shown, echo and line editing back.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "frontend_process.h"
#include "tests/support/temp_dir.h"
#include "tmux_pane.h"

namespace {
using namespace std::chrono_literals;

using test_tmux::hasLine;
using test_tmux::runCommand;
using test_tmux::shellQuoted;

class TerminalInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test_frontend::haveTool("tmux")) GTEST_SKIP() << "tmux is not installed";
    socket = "vpc-frontend-test-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& ch : socket) {
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '-';
    }
    launch("", true);
  }
  // vornapc on a fresh default C: (so the first boot greets), then what the terminal is like.
  void launch(const std::string& options, bool stderrToFile,
              const std::string& frontend = "--frontend terminal ") {
    // The shell outlives a Ctrl+C meant for vornapc (a trap, unlike an ignore, is not inherited).
    const std::string script =
        "trap true INT; ulimit -c 0; DISPLAY=:9931 LSAN_OPTIONS=suppressions=" +
        shellQuoted(std::string(VPC_SOURCE_DIR) + "/tests/host/frontend_lsan.supp") +
        " XDG_DATA_HOME=" + shellQuoted(home.path().string()) + " " +
        shellQuoted(test_frontend::vornapcPath().string()) + " " + frontend + options +
        (stderrToFile ? " 2>" + shellQuoted((home / "err.txt").string()) : std::string()) +
        "; echo $? > " + shellQuoted((home / "status").string()) + "; stty -a > " +
        shellQuoted((home / "stty.txt").string()) + "; echo AFTER-VORNAPC; exec sleep 600";
    tmux("kill-server");
    // A new session must not reach a server that is still going down: it would go with it.
    test_frontend::eventually(
        [&] {
          const std::string answer = tmux("has-session");
          return answer.find("no server") != std::string::npos ||
                 answer.find("error connecting") != std::string::npos;
        },
        5s);
    tmux("-f /dev/null new-session -d -x 100 -y 30 " + shellQuoted("sh -c " + shellQuoted(script)));
  }
  void TearDown() override {
    if (!socket.empty()) tmux("kill-server");
  }
  std::string tmux(const std::string& args) {
    return runCommand("tmux -L " + shellQuoted(socket) + " " + args + " 2>&1");
  }
  std::string screen() { return tmux("capture-pane -p"); }
  std::string format(const std::string& f) {
    std::string v = tmux("display-message -p " + shellQuoted(f));
    while (!v.empty() && (v.back() == '\n' || v.back() == ' ')) v.pop_back();
    return v;
  }
  bool shows(const std::string& line, std::chrono::milliseconds timeout = 20s) {
    return test_frontend::eventually([&] { return hasLine(screen(), line); }, timeout);
  }
  void type(const std::string& keys) { tmux("send-keys -l " + shellQuoted(keys)); }
  void press(const std::string& key) { tmux("send-keys " + key); }
  void expectTerminalRestored() {
    ASSERT_TRUE(shows("AFTER-VORNAPC", 10s)) << screen() << home.read("err.txt");
    EXPECT_EQ(format("#{alternate_on}"), "0");
    EXPECT_EQ(format("#{cursor_flag}"), "1");
    const std::string stty = home.read("stty.txt");
    EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
    EXPECT_NE(stty.find(" icrnl"), std::string::npos) << stty;
    // The shell's own screen is back, not the machine's.
    EXPECT_EQ(screen().find("C:\\>"), std::string::npos);
  }

  test::TempDir home;
  std::string socket;
};

TEST_F(TerminalInTmux, BootsToThePromptTakesKeysAndRestoresTheTerminalAfterExit) {
  ASSERT_TRUE(shows("Welcome to a small PC made for the Vorna screen saver."))
      << screen() << home.read("err.txt");
  ASSERT_TRUE(shows("C:\\>")) << screen();
  EXPECT_EQ(format("#{alternate_on}"), "1");
  type("ECHO keys arrivd");
  press("BSpace");  // Backspace takes the last character back
  type("ed");
  press("Enter");
  EXPECT_TRUE(shows("keys arrived")) << screen();
  type("EXIT");
  press("Enter");
  expectTerminalRestored();
  EXPECT_EQ(home.read("status"), "0\n");
}

TEST_F(TerminalInTmux, TheLastRowNamesTheKeysThenTheLegibleSizeThenTheHiddenRows) {
  ASSERT_TRUE(shows("C:\\>")) << screen() << home.read("err.txt");
  EXPECT_NE(screen().find("vornapc: Ctrl+F9 or Ctrl+] switches the machine off"), std::string::npos)
      << screen();
  // 100 x 30 cannot show the graphics screen's texts: the next line says what can.
  EXPECT_TRUE(test_frontend::eventually(
      [&] {
        return screen().find(
                   "vornapc: dialogs need 160x50 to be legible (this is 100x30); Ctrl+F11 zooms "
                   "in") != std::string::npos;
      },
      10s))
      << screen();
  // 24 rows for the 25 of the text screen: the last one says which are shown.
  tmux("resize-window -x 80 -y 24");
  EXPECT_TRUE(test_frontend::eventually(
      [&] { return screen().find("24 rows show screen rows 1-23 of 25") != std::string::npos; },
      10s))
      << screen();
  EXPECT_EQ(screen().find("Ctrl+F9"), std::string::npos) << "the hints are gone after a while";
  EXPECT_EQ(screen().find("legible"), std::string::npos) << screen();
  type("EXIT");
  press("Enter");
  expectTerminalRestored();
}

TEST_F(TerminalInTmux, ResizingLaysThePictureOutAgain) {
  ASSERT_TRUE(shows("C:\\>")) << screen() << home.read("err.txt");
  // A smaller window: the prompt line stays in view.
  tmux("resize-window -x 60 -y 12");
  EXPECT_TRUE(test_frontend::eventually([&] { return format("#{window_height}") == "12"; }, 5s));
  type("ECHO still here");
  press("Enter");
  EXPECT_TRUE(shows("still here")) << screen();
  EXPECT_TRUE(shows("C:\\>")) << screen();
  type("EXIT");
  press("Enter");
  expectTerminalRestored();
}

TEST_F(TerminalInTmux, CtrlCGoesToTheGuestAndCtrlBracketSwitchesOff) {
  ASSERT_TRUE(shows("C:\\>")) << screen() << home.read("err.txt");
  type("ECHO not run");
  // A Ctrl+C that comes while the last letter is being echoed stops the echo, as DOS's
  // output checks for it: the line is seen whole first.
  ASSERT_TRUE(shows("C:\\>ECHO not run")) << screen();
  press("C-c");
  EXPECT_TRUE(shows("C:\\>ECHO not run^C")) << screen();
  type("ECHO after");
  press("Enter");
  EXPECT_TRUE(shows("after")) << screen();
  // Esc right before Enter in one read is Esc (the line cleared) and Enter, not Alt+Enter.
  type("ECHO gone");
  press("Escape Enter");
  type("ECHO kept");
  press("Enter");
  EXPECT_TRUE(shows("kept")) << screen();
  EXPECT_EQ(screen().find("\ngone\n"), std::string::npos) << screen();
  press("C-]");
  expectTerminalRestored();
  EXPECT_EQ(home.read("status"), "0\n");
}

// How the run is ended from outside: a signal to the process, or a crash signal (the
// terminal is put back before the crash takes its course). Either way the status is
// 128 + the signal's number.
class TerminalEndedFromOutside : public TerminalInTmux,
                                 public ::testing::WithParamInterface<int> {};

TEST_P(TerminalEndedFromOutside, RestoresTheTerminal) {
  ASSERT_TRUE(shows("C:\\>")) << screen() << home.read("err.txt");
  const std::string pane = format("#{pane_pid}");
  std::ifstream children("/proc/" + pane + "/task/" + pane + "/children");
  int vornapc = 0;
  children >> vornapc;
  ASSERT_GT(vornapc, 0);
  kill(vornapc, GetParam());
  expectTerminalRestored();
  // A crash signal takes its own course (a sanitizer's report, say).
  if (GetParam() != SIGSEGV) {
    EXPECT_EQ(home.read("status"), std::to_string(128 + GetParam()) + "\n");
  }
}

// DISPLAY names a display that does not answer (common over SSH): the terminal it is.
TEST_F(TerminalInTmux, AStaleDisplayFallsBackToTheTerminalWithANotice) {
  launch("--verbose", true, "");
  ASSERT_TRUE(shows("C:\\>")) << screen() << home.read("err.txt");
  type("EXIT");
  press("Enter");
  expectTerminalRestored();
  const std::string err = home.read("err.txt");
  EXPECT_NE(err.find("no display answers at DISPLAY=:9931"), std::string::npos) << err;
  EXPECT_NE(err.find("showing the machine in this terminal instead"), std::string::npos) << err;
  EXPECT_NE(err.find("front-end: terminal"), std::string::npos) << err;
  EXPECT_EQ(home.read("status"), "0\n");
}

// Sixels, asked for: the graphics screen goes out as whole sixel pictures.
TEST_F(TerminalInTmux, SixelPicturesForTheGraphicsScreen) {
  home.write("s.vpc", "wait 2s\nkey Space\nidle\nexpect-mode 13\nwait 1s\nquit\n");
  launch(
      "--terminal-pictures sixel --run A:\\DEMO --script " + shellQuoted((home / "s.vpc").string()),
      true);
  tmux("pipe-pane -O " + shellQuoted("cat > " + shellQuoted((home / "raw.bin").string())));
  expectTerminalRestored();
  const std::string raw = home.read("raw.bin");
  const size_t start = raw.find("\x1bP");
  ASSERT_NE(start, std::string::npos) << home.read("err.txt");
  const size_t data = raw.find('q', start);
  ASSERT_NE(data, std::string::npos);
  EXPECT_LT(data - start, 12u) << "a sixel introducer";
  EXPECT_NE(raw.find("\x1b\\", data), std::string::npos) << "and its end";
  EXPECT_NE(raw.find("#1;2;", data), std::string::npos) << "with its colours";
  EXPECT_EQ(home.read("status"), "0\n") << home.read("err.txt");
}

TEST_F(TerminalInTmux, MessagesDuringTheRunAreShownAfterIt) {
  home.write("s.vpc", "idle\nexpect-mode 13\n");
  launch("--script " + shellQuoted((home / "s.vpc").string()), false);
  expectTerminalRestored();
  EXPECT_TRUE(
      shows("vornapc: " + (home / "s.vpc").string() + ":2: expect-mode 13: the video mode is 03"))
      << screen();
  EXPECT_EQ(home.read("status"), "1\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalEndedFromOutside,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
