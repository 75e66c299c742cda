#pragma once
// Xvfb on a display number of its own choosing, and the Xlib helpers the display-mode tests
// need: a window of the test's own, and a window's pixels read back.
#include <poll.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "frontend_process.h"
// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace test_x {

class Xvfb {
 public:
  explicit Xvfb(const std::string& screen = "1024x768x24") {
    if (!test_frontend::haveTool("Xvfb")) return;
    int ends[2];
    if (pipe(ends) != 0) return;
    server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", screen,
                                             "-nolisten", "tcp"},
                    std::vector<std::string>{}, ends[1]);
    close(ends[1]);
    std::string number;
    pollfd in{ends[0], POLLIN, 0};
    char c = 0;
    while (poll(&in, 1, 10000) > 0 && read(ends[0], &c, 1) == 1 && c != '\n') number += c;
    close(ends[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  const std::string& display() const { return display_; }
  // The server dies at once, as one that crashed.
  void killNow() {
    if (!server_) return;
    ::kill(server_->pid(), SIGKILL);
    server_->waitFor(std::chrono::seconds(5));
  }

 private:
  std::optional<test_frontend::ChildProcess> server_;
  std::string display_;
};

// A window's pixels as 0xRRGGBB (a 24-bit true-colour screen, as Xvfb's is); with `keep`,
// also the bits above them (alpha in a 32-deep window).
struct Shot {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

inline std::optional<Shot> capture(Display* d, Window w, uint32_t keep = 0xFFFFFF) {
  XWindowAttributes a{};
  if (XGetWindowAttributes(d, w, &a) == 0) return std::nullopt;
  XImage* image = XGetImage(d, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  Shot shot;
  shot.width = a.width;
  shot.height = a.height;
  shot.rgb.reserve(size_t(a.width) * size_t(a.height));
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) shot.rgb.push_back(uint32_t(XGetPixel(image, x, y)) & keep);
  }
  XDestroyImage(image);
  return shot;
}

// A plain mapped window, white until someone draws into it.
inline Window openWindow(Display* d, int width, int height) {
  const int screen = DefaultScreen(d);
  const Window w =
      XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, unsigned(width), unsigned(height), 0,
                          BlackPixel(d, screen), WhitePixel(d, screen));
  XMapWindow(d, w);
  XSync(d, False);
  return w;
}

// A mapped window of a 32-deep true-colour visual (what a compositor blends by its alpha),
// or 0 when the server has none.
inline Window openWindow32(Display* d, int width, int height) {
  XVisualInfo info{};
  if (XMatchVisualInfo(d, DefaultScreen(d), 32, TrueColor, &info) == 0) return 0;
  XSetWindowAttributes a{};
  a.colormap = XCreateColormap(d, DefaultRootWindow(d), info.visual, AllocNone);
  a.border_pixel = 0;
  a.background_pixel = 0;
  const Window w =
      XCreateWindow(d, DefaultRootWindow(d), 0, 0, unsigned(width), unsigned(height), 0, 32,
                    InputOutput, info.visual, CWColormap | CWBorderPixel | CWBackPixel, &a);
  XMapWindow(d, w);
  XSync(d, False);
  return w;
}

// The top-level window named `title`, or 0.
inline Window findWindow(Display* d, const std::string& title) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count) == 0) return 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* name = nullptr;
    if (XFetchName(d, children[i], &name) != 0 && name != nullptr) {
      if (title == name) found = children[i];
      XFree(name);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// Asks the window's owner to close it, as a window manager does for its close button.
inline void askToClose(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

// A window being resized may refuse to be read for a moment; that is no reason to end the
// test process, as Xlib's own error handler would.
inline int ignoreXError(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace test_x
