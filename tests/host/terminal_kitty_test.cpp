// vornatubes --terminal in a real kitty under Xvfb (Mesa's software OpenGL): the tubes come as
// a kitty picture drawn at its own size, sharp, where the window shows it, not stretched over
// as many cells as it has pixels (black, or a corner zoomed many times).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "frontend_process.h"
#include "tests/support/temp_dir.h"
#include "x_test_server.h"

namespace {
using namespace std::chrono_literals;

// The longest row of one colour other than black, and how many colours the window shows.
struct Look {
  int longestRun = 0;
  size_t colours = 0;
  int lit = 0;        // pixels other than black
  int runs = 0;       // rows of one colour other than black
  int shortRuns = 0;  // of them, those of three pixels at most
};

Look lookAt(const test_x::Shot& shot) {
  Look look;
  std::set<uint32_t> colours;
  for (int y = 0; y < shot.height; ++y) {
    int run = 0;
    for (int x = 0; x < shot.width; ++x) {
      const uint32_t c = shot.at(x, y);
      colours.insert(c);
      if (c != 0) {
        ++look.lit;
        run = x > 0 && shot.at(x - 1, y) == c ? run + 1 : 1;
        look.longestRun = std::max(look.longestRun, run);
      }
      if (run > 0 && (x + 1 == shot.width || shot.at(x + 1, y) != c)) {
        ++look.runs;
        look.shortRuns += run <= 3;
        run = 0;
      }
    }
  }
  look.colours = colours.size();
  return look;
}

// kitty's window: the largest the root holds (the root's own pixels are not the window's
// where the window has a visual of its own).
Window largestWindow(Display* display) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window largest = DefaultRootWindow(display);
  long largestArea = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return largest;
  }
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(display, children[i], &a) != 0 && a.map_state == IsViewable &&
        long(a.width) * a.height > largestArea) {
      largestArea = long(a.width) * a.height;
      largest = children[i];
    }
  }
  if (children != nullptr) XFree(children);
  return largest;
}

TEST(TubesInKitty, TheTubesAreAPictureAtItsOwnSize) {
  if (!test_frontend::haveTool("kitty")) GTEST_SKIP() << "kitty is not installed";
  if (!test_frontend::haveTool("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  test_x::Xvfb xvfb("1100x800x24");
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
  test::TempDir home;
  const std::string tubes = std::string(VPC_BINARY_DIR) + "/host/vornatubes";
  test_frontend::ChildProcess kitty(
      {"kitty",
       "--config",
       "NONE",
       "-o",
       "font_size=10",
       "-o",
       "background=#000000",
       "-o",
       "foreground=#000000",
       "-o",
       "cursor=#000000",
       "-o",
       "initial_window_width=1000",
       "-o",
       "initial_window_height=700",
       tubes,
       "--terminal",
       "-seed",
       "5",
       "-speed",
       "9"},
      {"DISPLAY=" + xvfb.display(), "LIBGL_ALWAYS_SOFTWARE=1", "HOME=" + home.path().string(),
       "XDG_CONFIG_HOME=" + home.path().string(), "TMPDIR=" + home.path().string()},
      -1, (home / "kitty.txt").string());
  ASSERT_TRUE(kitty.started());
  Display* display = XOpenDisplay(xvfb.display().c_str());
  ASSERT_NE(display, nullptr);
  // kitty makes and drops windows while it starts, so one may be gone between the listing and
  // the reading: such a read fails (and is tried again) instead of Xlib ending the test.
  const auto previousHandler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Look look;
  const bool shown = test_frontend::eventually(
      [&] {
        const auto shot = test_x::capture(display, largestWindow(display));
        if (shot) look = lookAt(*shot);
        return look.lit > 2000 && look.colours > 8;
      },
      30s);
  XSetErrorHandler(previousHandler);
  XCloseDisplay(display);
  if (!shown && kitty.waitFor(0ms)) {
    GTEST_SKIP() << "kitty did not run here (it needs OpenGL 3.3): " << home.read("kitty.txt");
  }
  ASSERT_TRUE(shown) << "lit " << look.lit << ", colours " << look.colours << "\n"
                     << home.read("kitty.txt");
  // The shaded beads at the picture's own size (at most three times the screen's) have many
  // rows of a colour one to three pixels long; stretched over 640 cells they would have none.
  EXPECT_GT(look.shortRuns, look.runs / 4)
      << look.shortRuns << " of " << look.runs << " rows of a colour are short";
}

}  // namespace
