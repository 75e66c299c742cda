// Which front-end a run gets: the window where a display is, else the terminal, else a clear
// word about running headless; and --record wraps whatever was chosen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "host/command/frontends.h"
#include "host/gif/recording_frontend.h"
#include "tests/support/temp_dir.h"

// Under the sanitizers: SDL, tried here for a window, opens a D-Bus connection that libdbus
// keeps for itself after SDL has quit; that is not our leak.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

namespace {

// Takes a variable out of the environment for the test's length.
class WithoutVariable {
 public:
  explicit WithoutVariable(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) saved_ = v;
    unsetenv(name);
  }
  ~WithoutVariable() {
    if (saved_) setenv(name_, saved_->c_str(), 1);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(FrontendChoice, WithoutDisplayOrTerminalAsksForHeadlessWithAScript) {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) GTEST_SKIP() << "run from a terminal";
  WithoutVariable display("DISPLAY"), wayland("WAYLAND_DISPLAY");
  host::Options options;
  std::ostringstream notes;
  try {
    host::makeFrontend(options, notes);
    FAIL() << "a front-end was made";
  } catch (const host::OptionError& e) {
    EXPECT_NE(e.message.find("--frontend headless"), std::string::npos) << e.message;
    EXPECT_NE(e.message.find("--script"), std::string::npos) << e.message;
  }
}

TEST(FrontendChoice, AStaleDisplayWithoutATerminalSaysBothWhyNots) {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) GTEST_SKIP() << "run from a terminal";
  WithoutVariable wayland("WAYLAND_DISPLAY");
  const std::optional<std::string> saved =
      std::getenv("DISPLAY") ? std::optional<std::string>(std::getenv("DISPLAY")) : std::nullopt;
  setenv("DISPLAY", ":9932", 1);
  host::Options options;
  std::ostringstream notes;
  try {
    host::makeFrontend(options, notes);
    ADD_FAILURE() << "a front-end was made";
  } catch (const host::OptionError& e) {
    EXPECT_NE(e.message.find("--frontend headless"), std::string::npos) << e.message;
    EXPECT_NE(e.message.find("no display answers at DISPLAY=:9932"), std::string::npos)
        << e.message;
  }
  if (saved) {
    setenv("DISPLAY", saved->c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

TEST(FrontendChoice, AskedForTerminalWithoutOneSaysWhy) {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) GTEST_SKIP() << "run from a terminal";
  host::Options options;
  options.frontend = host::FrontendKind::kTerminal;
  std::ostringstream notes;
  try {
    host::makeFrontend(options, notes);
    FAIL() << "a terminal front-end was made";
  } catch (const host::OptionError& e) {
    EXPECT_NE(e.message.find("not a terminal"), std::string::npos) << e.message;
  }
}

TEST(FrontendChoice, RecordingWrapsTheHeadlessFrontEndAndAsksForFrames) {
  test::TempDir dir;
  host::Options options;
  options.frontend = host::FrontendKind::kHeadless;
  std::ostringstream notes;
  EXPECT_FALSE(host::makeFrontend(options, notes).presentsFrames);
  options.record = dir / "scene.gif";
  host::FrontendChoice choice = host::makeFrontend(options, notes);
  EXPECT_EQ(choice.kind, host::FrontendKind::kHeadless);
  EXPECT_TRUE(choice.presentsFrames);
  EXPECT_NE(dynamic_cast<host::gif::RecordingFrontend*>(choice.frontend.get()), nullptr);
  options.record = dir / "no-such-directory" / "scene.gif";
  EXPECT_THROW(host::makeFrontend(options, notes), host::OptionError);
}

}  // namespace
