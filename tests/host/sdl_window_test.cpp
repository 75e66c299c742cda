// The window under Xvfb shows what the headless snap of the same moment shows: the window is
// read back through Xlib, scaled back to the picture and compared pixel by pixel.
#if VPC_HAVE_SDL
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "frontend_process.h"
#include "host/png.h"
#include "host/render/scaling.h"
#include "tests/support/temp_dir.h"
#include "x_test_server.h"
// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {
using namespace std::chrono_literals;
using test_frontend::ChildProcess;

using test_x::Shot;
using test_x::Xvfb;

// A window being resized may refuse to be read for a moment; that is no reason to end the
// test process, as Xlib's own error handler would.
int ignoreXError(Display*, XErrorEvent*) {
  return 0;
}

Window findWindow(Display* d, Window w, const char* title, int depth) {
  char* name = nullptr;
  if (XFetchName(d, w, &name) != 0 && name != nullptr) {
    const bool match = std::string(name) == title;
    XFree(name);
    if (match) return w;
  }
  if (depth == 0) return 0;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count && found == 0; ++i)
      found = findWindow(d, children[i], title, depth - 1);
    if (children != nullptr) XFree(children);
  }
  return found;
}

class VornapcWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test_frontend::haveTool("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    display = XOpenDisplay(xvfb.display().c_str());
    ASSERT_NE(display, nullptr);
    XSetErrorHandler(ignoreXError);
  }
  void TearDown() override {
    if (display != nullptr) XCloseDisplay(display);
  }

  // Starts vornapc in a window with the script; the script ends by waiting, so the window
  // stays until the test closes it.
  void start(const std::string& script, const std::vector<std::string>& extra) {
    work.write("s.vpc", script);
    std::vector<std::string> args = {test_frontend::vornapcPath().string(),
                                     "--frontend",
                                     "window",
                                     "--clock",
                                     "real",
                                     "--script",
                                     (work / "s.vpc").string(),
                                     "--drive",
                                     "C=" + c.path().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    // Under the sanitizers, what libdbus keeps for itself is not counted as our leak.
    const std::string suppressions = std::string("LSAN_OPTIONS=suppressions=") + VPC_SOURCE_DIR +
                                     "/tests/host/frontend_lsan.supp";
    vornapc.emplace(args, std::vector<std::string>{"DISPLAY=" + xvfb.display(), suppressions}, -1,
                    (work / "log.txt").string(), work.path().string());
    ASSERT_TRUE(vornapc->started());
  }

  std::optional<Shot> capture() {
    const Window w = findWindow(display, DefaultRootWindow(display), "vornapc", 3);
    if (w == 0) return std::nullopt;
    window = w;
    return test_x::capture(display, w);
  }

  void closeWindowAndExpectPowerOff() {
    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom del = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(del);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &e);
    XFlush(display);
    EXPECT_EQ(vornapc->waitFor(10s), std::optional<int>(0)) << work.read("log.txt");
  }

  // A window manager has taken the root window's substructure (only one client can).
  bool windowManagerRuns() {
    XWindowAttributes root{};
    XGetWindowAttributes(display, DefaultRootWindow(display), &root);
    return (root.all_event_masks & SubstructureRedirectMask) != 0;
  }

  // Compares every window pixel with what the snap gives, scaled as `look` scales it (black
  // outside the picture). Returns the window pixels that differ, except those that picture
  // pixels inside `ignore` take part in.
  int differences(const Shot& shot, const host::RgbImage& snap, host::render::PixelRect ignore,
                  host::render::ScaleLook look = host::render::ScaleLook::kSharp) {
    const host::render::ScaleLayout l =
        host::render::scaleLayout(shot.width, shot.height, snap.width, snap.height, look);
    // The snap as an indexed picture (a VGA screen has 256 colours at most).
    host::render::IndexedFrame frame;
    frame.resize(snap.width, snap.height);
    std::vector<uint32_t> colours;
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
      const uint8_t* p = &snap.rgb[i * 3];
      const uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      const auto at = std::find(colours.begin(), colours.end(), rgb);
      if (at == colours.end()) colours.push_back(rgb);
      frame.pixels[i] = uint8_t(std::find(colours.begin(), colours.end(), rgb) - colours.begin());
    }
    colours.resize(256);
    std::vector<uint32_t> expected(size_t(shot.width) * size_t(shot.height), 0);
    host::render::scaleInto(frame, {0, 0, snap.width, snap.height}, l, colours.data(),
                            {reinterpret_cast<uint8_t*>(expected.data()), shot.width * 4, 0});
    const host::render::PixelRect skip = l.windowRect(ignore);
    int differing = 0;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        if (x >= skip.x0 && x < skip.x1 && y >= skip.y0 && y < skip.y1) continue;
        differing += shot.at(x, y) != expected[size_t(y) * size_t(shot.width) + size_t(x)];
      }
    }
    return differing;
  }

  // A key pressed and released in the window, with the modifiers held around it.
  void press(KeySym key, std::vector<KeySym> held = {}) {
    auto send = [&](KeySym sym, bool down, unsigned state) {
      XKeyEvent e{};
      e.type = down ? KeyPress : KeyRelease;
      e.display = display;
      e.window = window;
      e.root = DefaultRootWindow(display);
      e.same_screen = True;
      e.keycode = XKeysymToKeycode(display, sym);
      e.state = state;
      XSendEvent(display, window, True, down ? KeyPressMask : KeyReleaseMask,
                 reinterpret_cast<XEvent*>(&e));
    };
    unsigned state = 0;
    for (KeySym h : held) {
      send(h, true, state);
      state |= h == XK_Shift_L ? ShiftMask : h == XK_Control_L ? ControlMask : Mod1Mask;
    }
    send(key, true, state);
    send(key, false, state);
    for (auto h = held.rbegin(); h != held.rend(); ++h) {
      state &= ~unsigned(*h == XK_Shift_L     ? ShiftMask
                         : *h == XK_Control_L ? ControlMask
                                              : Mod1Mask);
      send(*h, false, state);
    }
    XFlush(display);
  }

  // Starts the demo and runs it to its closing notice, which stays on the graphics screen until
  // a key, and gives the script's snap of it once the window shows it.
  void startOnTheDemoNotice(host::RgbImage& snap) {
    start("wait 2s\nkey Space\nidle\nexpect-mode 13\nsnap " + (work / "snap.png").string() +
              "\nwait 60s\n",
          {"--run", "A:\\DEMO"});
    ASSERT_TRUE(test_frontend::eventually(
        [&] { return std::filesystem::exists(work / "snap.png") || vornapc->waitFor(0ms); }, 60s))
        << work.read("log.txt");
    ASSERT_FALSE(vornapc->waitFor(0ms)) << work.read("log.txt");
    ASSERT_TRUE(test_frontend::eventually(
        [&] {
          snap = readPng("snap.png");  // once written in full
          return snap.width == 320 && snap.height == 200;
        },
        10s));
    expectWindowShows(snap, "at the notice");
  }

  // Within a few seconds the window shows `snap` exactly (scaled, black around it), in two
  // looks in a row at the same size: a window still changing size or picture is not yet done.
  void expectWindowShows(const host::RgbImage& snap, const std::string& after,
                         host::render::PixelRect ignore = {}) {
    std::optional<Shot> shot;
    int sameLooks = 0, lastWidth = 0, lastHeight = 0;
    EXPECT_TRUE(test_frontend::eventually(
        [&] {
          shot = capture();
          const bool shows = shot && differences(*shot, snap, ignore) == 0;
          sameLooks = shows && shot->width == lastWidth && shot->height == lastHeight
                          ? sameLooks + 1
                          : (shows ? 1 : 0);
          if (shot) lastWidth = shot->width, lastHeight = shot->height;
          return sameLooks >= 2;
        },
        10s))
        << after << ": " << (shot ? shot->width : 0) << "x" << (shot ? shot->height : 0) << ", "
        << (shot ? differences(*shot, snap, ignore) : -1) << " pixels differ";
  }

  host::RgbImage readPng(const std::string& name) {
    const std::string bytes = work.read(name);
    const auto image = host::decodePng(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    return image ? *image : host::RgbImage{};
  }

  Xvfb xvfb;
  Display* display = nullptr;
  Window window = 0;
  test::TempDir c, work;
  std::optional<ChildProcess> vornapc;
};

TEST_F(VornapcWindow, TextModeShowsWhatTheSnapShows) {
  start("idle\nsnap " + (work / "snap.png").string() + "\ndump " + (work / "dump.bin").string() +
            "\nwait 60s\n",
        {"--run", "ECHO Hello from the window"});
  ASSERT_TRUE(
      test_frontend::eventually([&] { return std::filesystem::exists(work / "dump.bin"); }, 30s))
      << work.read("log.txt");
  const host::RgbImage snap = readPng("snap.png");
  ASSERT_EQ(snap.width, 720);
  ASSERT_EQ(snap.height, 400);
  // The cursor blinks: its cell may be in the other phase than at the snap.
  const std::string dump = work.read("dump.bin");
  ASSERT_GE(dump.size(), 12u);
  const int row = uint8_t(dump[10]), col = uint8_t(dump[11]);
  const host::render::PixelRect cursorCell{col * 9, row * 16, col * 9 + 9, row * 16 + 16};
  expectWindowShows(snap, "at the prompt", cursorCell);
  // And the snap is no empty screen: the greeting is there.
  int lit = 0;
  for (size_t i = 0; i < snap.rgb.size(); ++i) lit += snap.rgb[i] != 0;
  EXPECT_GT(lit, 100);
  closeWindowAndExpectPowerOff();
}

TEST_F(VornapcWindow, GraphicsModeShowsWhatTheSnapShows) {
  host::RgbImage snap;
  ASSERT_NO_FATAL_FAILURE(startOnTheDemoNotice(snap));
  // Resized, the window shows the same picture at the largest 4:3 size, centred.
  XMoveResizeWindow(display, window, 0, 0, 1000, 700);  // all of it on the screen, to be read
  XSync(display, False);
  ASSERT_TRUE(test_frontend::eventually(
      [&] {
        const auto resized = capture();
        return resized && resized->width == 1000 && differences(*resized, snap, {}) == 0;
      },
      10s));
  closeWindowAndExpectPowerOff();
}

// Without a window manager nobody grants full screen; whatever becomes of the window, the
// picture fills what it has, after one Alt+Enter and after the second.
TEST_F(VornapcWindow, AltEnterWithoutAWindowManagerKeepsThePictureFillingTheWindow) {
  host::RgbImage snap;
  ASSERT_NO_FATAL_FAILURE(startOnTheDemoNotice(snap));
  ASSERT_TRUE(capture());
  for (int toggle = 1; toggle <= 2; ++toggle) {
    press(XK_Return, {XK_Alt_L});
    expectWindowShows(snap, "after Alt+Enter " + std::to_string(toggle));
  }
  ASSERT_FALSE(vornapc->waitFor(0ms)) << work.read("log.txt");
  closeWindowAndExpectPowerOff();
}

// twm grants no full screen either, and a window manager's restart takes the window's frame
// away under it: the run goes on and the picture still fills the window.
TEST_F(VornapcWindow, UnderTwmAltEnterAndAWindowManagerRestartKeepThePicture) {
  if (!test_frontend::haveTool("twm")) GTEST_SKIP() << "twm is not installed";
  // Windows placed at once, not by a click.
  work.write("twmrc", "RandomPlacement\nUsePPosition \"on\"\n");
  const std::vector<std::string> twmCommand = {"twm", "-f", (work / "twmrc").string()};
  std::optional<ChildProcess> twm;
  twm.emplace(twmCommand, std::vector<std::string>{"DISPLAY=" + xvfb.display()});
  ASSERT_TRUE(test_frontend::eventually([&] { return windowManagerRuns(); }, 10s));
  host::RgbImage snap;
  ASSERT_NO_FATAL_FAILURE(startOnTheDemoNotice(snap));
  ASSERT_TRUE(capture());
  for (int toggle = 1; toggle <= 3; ++toggle) {
    press(XK_Return, {XK_Alt_L});
    expectWindowShows(snap, "Alt+Enter " + std::to_string(toggle));
  }
  for (int restart = 1; restart <= 2; ++restart) {
    // A window manager that ends in order gives its windows back to the root first.
    kill(twm->pid(), SIGTERM);
    twm->waitFor(5s);
    twm.reset();
    twm.emplace(twmCommand, std::vector<std::string>{"DISPLAY=" + xvfb.display()});
    ASSERT_TRUE(test_frontend::eventually([&] { return windowManagerRuns(); }, 10s));
    ASSERT_FALSE(vornapc->waitFor(0ms)) << "restart " << restart << ": " << work.read("log.txt");
    expectWindowShows(snap, "window manager restart " + std::to_string(restart));
    press(XK_Return, {XK_Alt_L});
    expectWindowShows(snap, "Alt+Enter after restart " + std::to_string(restart));
  }
  closeWindowAndExpectPowerOff();
}

TEST_F(VornapcWindow, KeysReachTheGuestAndCtrlF5SavesWhatTheDisplayShows) {
  start("idle\nsnap " + (work / "snap.png").string() + "\ndump " + (work / "dump.bin").string() +
            "\nwait 60s\n",
        {"--run", "ECHO Keys next"});
  ASSERT_TRUE(
      test_frontend::eventually([&] { return std::filesystem::exists(work / "dump.bin"); }, 30s))
      << work.read("log.txt");
  ASSERT_TRUE(test_frontend::eventually([&] { return capture().has_value(); }, 10s))
      << "the window";
  press(XK_F5, {XK_Control_L});
  std::filesystem::path screenshot;
  ASSERT_TRUE(test_frontend::eventually(
      [&] {
        for (const auto& e : std::filesystem::directory_iterator(work.path())) {
          if (e.path().filename().string().rfind("vornapc-", 0) == 0) screenshot = e.path();
        }
        return !screenshot.empty() && std::filesystem::file_size(screenshot) > 0;
      },
      10s))
      << work.read("log.txt");
  const host::RgbImage snap = readPng("snap.png");
  host::RgbImage shot;
  ASSERT_TRUE(test_frontend::eventually(
      [&] {
        shot = readPng(screenshot.filename().string());  // once written in full
        return shot.width == snap.width && shot.height == snap.height;
      },
      10s));
  ASSERT_EQ(shot.width, snap.width);
  ASSERT_EQ(shot.height, snap.height);
  const std::string dump = work.read("dump.bin");
  const int row = uint8_t(dump[10]), col = uint8_t(dump[11]);
  int differing = 0;
  for (int y = 0; y < snap.height; ++y) {
    for (int x = 0; x < snap.width; ++x) {
      if (y / 16 == row && x / 9 == col) continue;  // the blinking cursor
      const size_t i = (size_t(y) * size_t(snap.width) + size_t(x)) * 3;
      differing += shot.rgb[i] != snap.rgb[i] || shot.rgb[i + 1] != snap.rgb[i + 1] ||
                   shot.rgb[i + 2] != snap.rgb[i + 2];
    }
  }
  EXPECT_EQ(differing, 0);
  // Typed in the window, EXIT switches the machine off.
  press(XK_E, {XK_Shift_L});
  press(XK_x);
  press(XK_I, {XK_Shift_L});
  press(XK_t);
  press(XK_Return);
  EXPECT_EQ(vornapc->waitFor(10s), std::optional<int>(0)) << work.read("log.txt");
}

// SIGTERM ends the window's run as closing it does, whether the machine sleeps at the
// prompt between blinks or animates (the window looks for SDL's events only when the display
// sent some, after a signal, and a few times a second).
TEST_F(VornapcWindow, SigtermSwitchesTheMachineOffIdleOrAnimating) {
  for (const char* run : {"ECHO idle", "A:\\VORNA"}) {
    start("wait 60s\n", {"--run", run});
    ASSERT_TRUE(test_frontend::eventually([&] { return capture().has_value(); }, 10s)) << run;
    kill(vornapc->pid(), SIGTERM);
    EXPECT_EQ(vornapc->waitFor(5s), std::optional<int>(0)) << run << ": " << work.read("log.txt");
  }
}

}  // namespace
#endif
