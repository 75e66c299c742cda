// vornatubes as a display mode under Xvfb: what it draws into a window of the test's own
// (by -window-id or XSCREENSAVER_WINDOW) and into the root window is the frame the same
// machine shows headless at the same moment, scaled to the window at 4:3 on black; it follows
// a resize, and SIGTERM ends it cleanly.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "frontend_process.h"
#include "host/png.h"
#include "host/render/display.h"
#include "host/render/display_changes.h"
#include "host/render/palette.h"
#include "host/render/scaling.h"
#include "host/render/text_font.h"
#include "host/session.h"
#include "host/tubes/tubes_machine.h"
#include "still_frame.h"
#include "tests/support/temp_dir.h"
#include "x_test_server.h"

namespace {
using namespace std::chrono_literals;
using test_frontend::ChildProcess;
using test_tubes::StillFrame;
using test_x::Shot;

constexpr uint32_t kSeed = 4242;
constexpr double kStillSeconds = 4.0;  // the logo's scene well under way
const std::array<char, 6> kParameters = {'6', '1', ' ', '2', '1', '1'};  // large, two, pattern
const std::string kParameterText(kParameters.begin(), kParameters.end());

std::filesystem::path tubesPath() {
  return std::filesystem::path(VPC_BINARY_DIR) / "host" / "vornatubes";
}

// What a window of this size must show: the headless frame through the DAC, as large as the
// window allows at 4:3 (the window's sharp look), on black bars.
Shot expectedShot(const StillFrame& still, int width, int height) {
  const host::render::ScaleLayout layout =
      host::render::scaleLayout(width, height, host::render::kGraphicsWidth,
                                host::render::kGraphicsHeight, host::render::ScaleLook::kSharp);
  const host::render::RgbPalette palette = host::render::rgbPalette(still.tracker.dac());
  Shot shot;
  shot.width = width;
  shot.height = height;
  shot.rgb.assign(size_t(width) * size_t(height), 0);
  host::render::scaleInto(
      still.tracker.frame(), {0, 0, host::render::kGraphicsWidth, host::render::kGraphicsHeight},
      layout, palette.data(), {reinterpret_cast<uint8_t*>(shot.rgb.data()), width * 4, 0});
  return shot;
}

size_t differing(const Shot& a, const Shot& b) {
  if (a.width != b.width || a.height != b.height) return SIZE_MAX;
  size_t n = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) n += a.rgb[i] != b.rgb[i];
  return n;
}

// "FPS: " and the rate in the lower left corner of a 200 x 150 picture: glyphs of the 8 x 16
// font from (4, 130) on, white on black, in a box with a black margin of 4 pixels.
bool showsFps(const Shot& shot) {
  const uint8_t* font = host::render::textFont8x16();
  for (int i = 0; i < 5; ++i) {
    const uint8_t c = uint8_t("FPS: "[i]);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool dot = (font[c * 16 + y] & (0x80 >> x)) != 0;
        if (shot.at(4 + i * 8 + x, 130 + y) != (dot ? 0xFFFFFFu : 0u)) return false;
      }
    }
  }
  for (int x = 0; x < 48; ++x) {
    if (shot.at(x, 126) != 0 || shot.at(x, 149) != 0) return false;
  }
  return true;
}

class TubesWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    host::tubes::TubesSetup setup;
    setup.parameters = kParameters;
    setup.seed = kSeed;
    still_ = new StillFrame(test_tubes::countsAt(kStillSeconds));
    test_tubes::runTubesTo(setup, *still_);
  }
  static void TearDownTestSuite() {
    delete still_;
    still_ = nullptr;
  }

  void SetUp() override {
    if (!test_frontend::haveTool("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    display = XOpenDisplay(xvfb.display().c_str());
    ASSERT_NE(display, nullptr);
    XSetErrorHandler(test_x::ignoreXError);
    ASSERT_TRUE(still_->tracker.showsGraphics());
  }
  void TearDown() override {
    if (display != nullptr) XCloseDisplay(display);
  }

  void start(std::vector<std::string> options, const std::vector<std::string>& environment = {}) {
    std::vector<std::string> args = {tubesPath().string()};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<std::string> env = environment;
    env.push_back("DISPLAY=" + xvfb.display());
    env.push_back("TMPDIR=" + work.path().string());
    env.push_back(std::string("LSAN_OPTIONS=suppressions=") + VPC_SOURCE_DIR +
                  "/tests/host/frontend_lsan.supp");
    tubes.emplace(args, env, -1, (work / "log.txt").string());
    ASSERT_TRUE(tubes->started());
  }
  // `options` and those of the still picture the headless frame shows.
  std::vector<std::string> withStill(std::vector<std::string> options) const {
    for (std::string o : {std::string("-seed"), std::to_string(kSeed), std::string("-params"),
                          kParameterText, std::string("-still"), std::to_string(kStillSeconds)}) {
      options.push_back(o);
    }
    return options;
  }

  // Waits until `w` shows what a window of its size must show. With VPC_SHOT_DIR set, what
  // it showed is kept there as a PNG (to look at).
  bool showsTheStill(Window w) {
    size_t last = 0;
    std::optional<Shot> shot;
    const bool same = test_frontend::eventually(
        [&] {
          shot = test_x::capture(display, w);
          if (!shot) return false;
          last = differing(*shot, expectedShot(*still_, shot->width, shot->height));
          return last == 0;
        },
        20s);
    if (!same) ADD_FAILURE() << last << " pixels differ\n" << work.read("log.txt");
    if (const char* dir = std::getenv("VPC_SHOT_DIR"); dir != nullptr && shot) keepShot(*shot, dir);
    return same;
  }
  void keepShot(const Shot& shot, const std::filesystem::path& dir) {
    host::RgbImage image{shot.width, shot.height, {}};
    for (uint32_t p : shot.rgb) {
      image.rgb.insert(image.rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    }
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    host::writePng(dir / (name + "-" + std::to_string(shot.width) + "x" +
                          std::to_string(shot.height) + ".png"),
                   image);
  }

  void endWithSigterm() {
    ASSERT_FALSE(tubes->waitFor(0ms)) << work.read("log.txt");
    kill(tubes->pid(), SIGTERM);
    EXPECT_EQ(tubes->waitFor(5s), std::optional<int>(0)) << work.read("log.txt");
    // The machine's private drive went with it.
    for (const auto& e : std::filesystem::directory_iterator(work.path())) {
      EXPECT_EQ(e.path().filename(), "log.txt");
    }
  }

  static StillFrame* still_;
  test_x::Xvfb xvfb;
  Display* display = nullptr;
  test::TempDir work;
  std::optional<ChildProcess> tubes;
};
StillFrame* TubesWindow::still_ = nullptr;

TEST_F(TubesWindow, ForeignWindowShowsTheHeadlessFrameAndFollowsAResize) {
  const Window w = test_x::openWindow(display, 400, 300);
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%lx", w);
  start(withStill({"-window-id", hex}));
  ASSERT_TRUE(showsTheStill(w));
  // Wider than 4:3: bars left and right; then taller: bars above and below.
  XResizeWindow(display, w, 700, 300);
  XSync(display, False);
  ASSERT_TRUE(showsTheStill(w));
  XResizeWindow(display, w, 250, 500);
  XSync(display, False);
  ASSERT_TRUE(showsTheStill(w));
  endWithSigterm();
}

TEST_F(TubesWindow, XscreensaverWindowNamesTheWindowInDecimal) {
  const Window w = test_x::openWindow(display, 320, 240);
  start(withStill({}), {"XSCREENSAVER_WINDOW=" + std::to_string(w)});
  ASSERT_TRUE(showsTheStill(w));
  endWithSigterm();
}

// A 32-deep window: the same picture, every pixel opaque, so that a compositor shows it.
TEST_F(TubesWindow, ADeepWindowGetsOpaquePixels) {
  const Window w = test_x::openWindow32(display, 320, 240);
  if (w == 0) GTEST_SKIP() << "this X server has no 32-deep visual";
  start(withStill({"-window-id", std::to_string(w)}));
  ASSERT_TRUE(showsTheStill(w));
  const auto shot = test_x::capture(display, w, 0xFFFFFFFF);
  ASSERT_TRUE(shot);
  size_t transparent = 0;
  for (uint32_t p : shot->rgb) transparent += (p >> 24) != 0xFF;
  EXPECT_EQ(transparent, 0u);
  endWithSigterm();
}

TEST_F(TubesWindow, RootDrawsOverTheWholeScreen) {
  start(withStill({"-root"}));
  ASSERT_TRUE(showsTheStill(DefaultRootWindow(display)));
  endWithSigterm();
}

// On the real clock, as XScreenSaver runs it: drawing goes on until SIGTERM, which ends the
// run with status 0 (under the sanitizers: with nothing leaked).
TEST_F(TubesWindow, RunsUntilSigtermAndEndsCleanly) {
  const Window w = test_x::openWindow(display, 200, 150);
  start({"-window-id", std::to_string(w), "-fps"});
  std::optional<Shot> first;
  ASSERT_TRUE(test_frontend::eventually(
      [&] {
        first = test_x::capture(display, w);
        return first && first->at(100, 75) != 0xFFFFFF;  // drawn over the white background
      },
      20s))
      << work.read("log.txt");
  // It keeps drawing: the picture changes.
  ASSERT_TRUE(test_frontend::eventually(
      [&] {
        const auto later = test_x::capture(display, w);
        return later && differing(*later, *first) > 0;
      },
      20s))
      << work.read("log.txt");
  // -fps: the rate drawn in the picture's lower left corner, white on a black box, as
  // XScreenSaver's modes draw it; nothing on standard error.
  ASSERT_TRUE(test_frontend::eventually(
      [&] {
        const auto shot = test_x::capture(display, w);
        return shot && showsFps(*shot);
      },
      20s))
      << work.read("log.txt");
  EXPECT_EQ(work.read("log.txt"), "");
  endWithSigterm();
}

TEST_F(TubesWindow, AWindowOfItsOwnClosesWhenAsked) {
  start(withStill({"-window"}));
  Window w = 0;
  ASSERT_TRUE(test_frontend::eventually(
      [&] { return (w = test_x::findWindow(display, "vornatubes")) != 0; }, 20s))
      << work.read("log.txt");
  ASSERT_TRUE(showsTheStill(w));
  test_x::askToClose(display, w);
  EXPECT_EQ(tubes->waitFor(5s), std::optional<int>(0)) << work.read("log.txt");
}

TEST_F(TubesWindow, AWindowThatIsNotThereIsReported) {
  start({"-window-id", "0x7fffffe"});
  EXPECT_EQ(tubes->waitFor(20s), std::optional<int>(1));
  EXPECT_NE(work.read("log.txt").find("vornatubes: there is no window 0x7fffffe"),
            std::string::npos)
      << work.read("log.txt");
}

// An X server that dies under it ends the run with status 1 and takes the machine's private
// drive with it (Xlib's default would have exited on the spot and left it in $TMPDIR).
TEST_F(TubesWindow, AnXServerThatDiesLeavesNothingBehind) {
  start({"-root"});
  ASSERT_TRUE(test_frontend::eventually(
      [&] {
        for (const auto& e : std::filesystem::directory_iterator(work.path())) {
          if (e.path().filename().string().rfind("vornatubes-", 0) == 0) return true;
        }
        return false;
      },
      10s));
  std::this_thread::sleep_for(500ms);  // drawing by now
  XCloseDisplay(display);
  display = nullptr;
  xvfb.killNow();
  EXPECT_EQ(tubes->waitFor(10s), std::optional<int>(1)) << work.read("log.txt");
  EXPECT_NE(work.read("log.txt").find("the connection to the X server was lost"), std::string::npos)
      << work.read("log.txt");
  for (const auto& e : std::filesystem::directory_iterator(work.path())) {
    EXPECT_EQ(e.path().filename(), "log.txt");
  }
}

// 0 is a window id the options take; the display says that no window has it.
TEST_F(TubesWindow, WindowZeroIsTakenAndReportedAsNoWindow) {
  start({"-window-id", "0"});
  EXPECT_EQ(tubes->waitFor(20s), std::optional<int>(1));
  EXPECT_NE(work.read("log.txt").find("vornatubes: there is no window 0x0 on this display"),
            std::string::npos)
      << work.read("log.txt");
}

}  // namespace
