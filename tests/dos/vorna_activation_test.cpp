// VORNA.EXE resident in DOSBox over programs it interrupts, with real keys through the X
// server: activation after activation of the tubes, each ended by a key, over a program that
// checks every register after each interrupt (REGLOOP) leaves them all as they were, its text
// screen and cursor too; DEMO's notice in mode 13h stays on the screen long past the delay.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "tests/host/x_test_server.h"
#include "tests/support/dos_files.h"
#include "tests/support/dosbox.h"
#include "tests/support/dosbox_x.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

// At 64 times the tick rate the one-minute delay is about 0.94 seconds.
constexpr const char* kSpeedUp = "PITFAST 64";

// Two pictures of the window apart in more than a twentieth of it (more than a blinking
// cursor): another screen.
bool farApart(const std::optional<test_x::Shot>& a, const std::optional<test_x::Shot>& b) {
  if (!a || !b || a->width != b->width || a->height != b->height) return true;
  size_t differing = 0;
  for (size_t i = 0; i < a->rgb.size(); ++i) differing += a->rgb[i] != b->rgb[i];
  return differing * 20 > a->rgb.size();
}

// DOSBox under Xvfb with `executables` on C:, the commands run, then its prompt for keys.
struct XDosbox : test::DosDrive {
  test::XDisplay x;
  Display* display = nullptr;

  explicit XDosbox(const std::vector<std::string>& executables) : DosDrive(executables) {
    if (!x.name().empty() && x.open()) display = x.get();
  }
  test::DosboxRun run(std::vector<std::string> commands) const {
    test::DosboxRun r{c, {}, std::move(commands)};
    r.exitAtEnd = false;
    r.timeoutSeconds = 20;
    return r;
  }
  std::optional<std::vector<uint32_t>> shot(Window w) const {
    const std::optional<test_x::Shot> s = test_x::capture(display, w);
    if (!s) return std::nullopt;
    return s->rgb;
  }
  // The tubes' shades: a text screen shows a few colours, a scene of the tubes dozens.
  size_t colours(Window w) const {
    const auto s = shot(w);
    return s ? std::set<uint32_t>(s->begin(), s->end()).size() : 0;
  }
};

TEST(VornaInDosbox, ActivationsEndedByKeysLeaveEveryRegisterOfTheInterruptedProgram) {
  XDosbox box({"VORNA.EXE", "PITFAST.EXE", "REGLOOP.EXE"});
  ASSERT_NE(box.display, nullptr) << "no X display";
  test::Dosbox dosbox(box.run({kSpeedUp, "VORNA 1", "REGLOOP /K"}), box.scratch, box.x.name());
  ASSERT_TRUE(dosbox.started());
  test::XKeys keys(box.x.name(), dosbox.pid(), box.scratch);
  ASSERT_TRUE(keys.found()) << "no DOSBox window on " << box.x.name();
  // REGLOOP's screen, its pattern on blue from the first pixel on, as the window shows it;
  // compared without the cursor's cell (row 7, column 3), which blinks.
  std::optional<test_x::Shot> screen;
  ASSERT_TRUE(test_frontend::eventually(
      [&] {
        screen = test_x::capture(box.display, keys.window());
        return screen && screen->width >= 80 && screen->at(0, 0) == 0x0000AA;
      },
      seconds(5)))
      << "no REGLOOP screen";
  std::this_thread::sleep_for(milliseconds(300));  // all of it drawn
  screen = test_x::capture(box.display, keys.window());
  ASSERT_TRUE(screen);
  const auto regloopShown = [&] {
    const std::optional<test_x::Shot> now = test_x::capture(box.display, keys.window());
    if (!now || now->width != screen->width || now->height != screen->height) return false;
    const int cw = now->width / 80, ch = now->height / 25;
    for (int y = 0; y < now->height; ++y) {
      for (int x = 0; x < now->width; ++x) {
        if (x / cw == 3 && y / ch == 7) continue;
        if (now->at(x, y) != screen->at(x, y)) return false;
      }
    }
    return true;
  };
  // Each round: the tubes over REGLOOP's halted loop, a key that ends them, its screen back.
  // About a second a round; a tick that finds the frame unsure costs a delay more.
  constexpr int kActivations = 8;
  int shown = 0;
  for (; shown < kActivations; ++shown) {
    if (!test_frontend::eventually([&] { return !regloopShown(); }, seconds(5)) ||
        !keys.type({"x"}) || !test_frontend::eventually(regloopShown, seconds(3)))
      break;
  }
  EXPECT_EQ(shown, kActivations) << "tubes came and went only " << shown << " times";
  // Now between two activations: the key reaches REGLOOP's keyboard buffer, and it reports.
  EXPECT_TRUE(keys.type({"q"}));
  const bool reported = test_frontend::eventually(
      [&] { return test::readFile(box.c / "REGLOOP.TXT").find('\n') != std::string::npos; },
      seconds(5));
  EXPECT_TRUE(keys.type({"e", "x", "i", "t", "Return"}));
  const test::DosboxResult result = dosbox.finish();
  EXPECT_FALSE(result.timedOut) << result.log;
  ASSERT_TRUE(reported) << "REGLOOP did not end";
  const std::string registers = test::readFile(box.c / "REGLOOP.TXT");
  ASSERT_EQ(registers.rfind("activations 0 interrupts ", 0), 0u) << registers;
  EXPECT_GT(std::stoul(registers.substr(25)), 1000u)
      << "the loop went on through the ticks: " << registers;
  EXPECT_NE(registers.find(" mismatches 0 screen 1\r\n"), std::string::npos) << registers;
}

TEST(VornaInDosbox, DemosNoticeInMode13hStaysPastTheDelayAndThenTheTubesCome) {
  XDosbox box({"VORNA.EXE", "PITFAST.EXE", "DUMPKEY.EXE", "DEMO.EXE"});
  ASSERT_NE(box.display, nullptr) << "no X display";
  // DEMO ends by loading the timer's standard rate: sped up again, so that the saver, which
  // counted all along, shows at the prompt that it was there.
  test::Dosbox dosbox(box.run({kSpeedUp, "VORNA 1", "DUMPKEY /N 1", "DEMO", kSpeedUp}), box.scratch,
                      box.x.name());
  ASSERT_TRUE(dosbox.started());
  test::XKeys keys(box.x.name(), dosbox.pid(), box.scratch);
  ASSERT_TRUE(keys.found()) << "no DOSBox window on " << box.x.name();
  // A key in DEMO's scenes skips to the notice.
  ASSERT_TRUE(
      test_frontend::eventually([&] { return box.colours(keys.window()) <= 40; }, seconds(5)));
  ASSERT_TRUE(
      test_frontend::eventually([&] { return box.colours(keys.window()) > 40; }, seconds(10)));
  EXPECT_TRUE(keys.type({"x"}));
  ASSERT_TRUE(test::waitForFile(dosbox, box.c / "DUMP1.DMP", test::kDumpBytes)) << "the notice";
  EXPECT_EQ(test::readFile(box.c / "DUMP1.DMP").substr(8, 1), "\x13") << "mode 13h";
  std::this_thread::sleep_for(milliseconds(300));  // the window shows the notice's last lines
  const auto notice = box.shot(keys.window());
  ASSERT_TRUE(notice);
  // Two delays' worth of ticks: every picture the notice.
  int differing = 0;
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_for(milliseconds(200));
    differing += box.shot(keys.window()) != notice;
  }
  EXPECT_EQ(differing, 0) << "the notice was interrupted";
  EXPECT_TRUE(keys.type({"space"}));
  EXPECT_TRUE(
      test_frontend::eventually([&] { return box.colours(keys.window()) <= 40; }, seconds(5)))
      << "DEMO did not end";
  std::this_thread::sleep_for(milliseconds(300));
  const auto prompt = test_x::capture(box.display, keys.window());
  EXPECT_TRUE(test_frontend::eventually(
      [&] { return farApart(test_x::capture(box.display, keys.window()), prompt); }, seconds(5)))
      << "the saver was not counting";
  EXPECT_TRUE(keys.type({"x"}));
  EXPECT_TRUE(test_frontend::eventually(
      [&] { return !farApart(test_x::capture(box.display, keys.window()), prompt); }, seconds(3)))
      << "the prompt did not come back";
  EXPECT_TRUE(keys.type({"e", "x", "i", "t", "Return"}));
  EXPECT_FALSE(dosbox.finish().timedOut);
}

}  // namespace
