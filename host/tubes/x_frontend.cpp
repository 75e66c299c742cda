#include "host/tubes/x_frontend.h"

#include <poll.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <span>
#include <stdexcept>
#include <vector>

#include "host/render/display.h"
#include "host/render/display_changes.h"
#include "host/render/frame_pacing.h"
#include "host/render/palette.h"
#include "host/render/precise_sleep.h"
#include "host/render/scaling.h"
#include "host/render/text_font.h"
#include "host/stop_signals.h"
// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace host::tubes {
namespace {
// Xlib reports errors to a handler without context; it only marks that the window went away
// (its owner destroyed it while we drew), which ends the run at the next look.
std::atomic<bool> gWindowGone{false};

int noteXError(Display*, XErrorEvent* e) {
  if (e->error_code == BadWindow || e->error_code == BadDrawable) gWindowGone = true;
  return 0;
}

// A lost connection (the X server ended) is said once, by the run's end, not by Xlib.
int quietIoError(Display*) {
  return 0;
}

// The picture as large as the window allows at 4:3, on black bars: whole multiples, then one
// smooth step, as vornapc's window shows it. A screen saver fills whatever it is given.
render::ScaleLayout pictureLayout(int width, int height) {
  return render::scaleLayout(width, height, render::kGraphicsWidth, render::kGraphicsHeight,
                             render::ScaleLook::kSharp);
}

// The scaling blends pixels byte by byte: each colour must have a byte of its own.
bool byteChannels(const Visual* v) {
  auto isByte = [](unsigned long mask) {
    return mask == 0xFF || mask == 0xFF00 || mask == 0xFF0000;
  };
  return isByte(v->red_mask) && isByte(v->green_mask) && isByte(v->blue_mask) &&
         (v->red_mask | v->green_mask | v->blue_mask) == 0xFFFFFF;
}

int64_t hostNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One colour component's place in a true-colour pixel.
struct Channel {
  int shift = 0;
  int bits = 8;
  explicit Channel(unsigned long mask)
      : shift(mask ? std::countr_zero(mask) : 0), bits(std::popcount(mask)) {}
  uint32_t place(uint8_t v) const {
    return bits >= 8 ? uint32_t(v) << shift : uint32_t(v >> (8 - bits)) << shift;
  }
};

std::string hexId(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}
}  // namespace

struct XFrontend::State {
  XOptions options;
  Display* d = nullptr;
  Window w = 0;
  bool ownWindow = false;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  Atom wmDelete = 0;
  StopSignals signals;
  // The connection to the X server broke. Xlib's default would exit the process on the spot,
  // leaving the machine's private drive behind; instead its calls fail from then on and the
  // run ends through the usual unwinding, which removes the drive.
  bool displayLost = false;

  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // the window's picture, row by row
  XImage* image = nullptr;       // wraps `pixels`
  render::ScaleLayout layout;
  render::DisplayTracker tracker;
  // An X server says its refresh rate only through an extension; 60 Hz is what nearly every
  // monitor runs, and what the frames are paced to.
  render::FramePacing pacing{60};
  std::vector<render::PixelRect> drawn;  // the window rectangles of the last drawing
  std::vector<uint32_t> colours = std::vector<uint32_t>(256, 0);
  // Bits of a 32-deep pixel outside red, green and blue: alpha, set so that a compositor shows
  // the picture opaque. Black bars are this value too.
  uint32_t opaque = 0;
  bool seenFrame = false;
  bool wholeNeeded = true;

  int64_t fpsSince = 0;
  int framesShown = 0;
  std::string fpsText;       // "FPS: 70.0", empty until the first second is over
  render::PixelRect fpsBox;  // where the frame rate is drawn in the window

  ~State() {
    releaseImage();
    if (gc != nullptr) XFreeGC(d, gc);
    if (ownWindow && w != 0) XDestroyWindow(d, w);
    if (d != nullptr) XCloseDisplay(d);
  }

  void releaseImage() {
    if (image == nullptr) return;
    image->data = nullptr;  // the pixels are ours, not Xlib's to free
    XDestroyImage(image);
    image = nullptr;
  }

  void resize(int newWidth, int newHeight) {
    if (newWidth == width && newHeight == height && image != nullptr) return;
    releaseImage();
    width = std::max(1, newWidth);
    height = std::max(1, newHeight);
    pixels.assign(size_t(width) * size_t(height), 0);
    image =
        XCreateImage(d, visual, unsigned(depth), ZPixmap, 0, reinterpret_cast<char*>(pixels.data()),
                     unsigned(width), unsigned(height), 32, width * 4);
    if (image == nullptr || image->bits_per_pixel != 32) {
      throw std::runtime_error("the window's pixels are not 32 bits wide");
    }
    image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    layout = pictureLayout(width, height);
    wholeNeeded = true;
  }

  void updateColours() {
    const render::RgbPalette rgb = render::rgbPalette(tracker.dac());
    const Channel red(visual->red_mask), green(visual->green_mask), blue(visual->blue_mask);
    for (size_t i = 0; i < 256; ++i) {
      colours[i] = opaque | red.place(render::redOf(rgb[i])) |
                   green.place(render::greenOf(rgb[i])) | blue.place(render::blueOf(rgb[i]));
    }
  }

  void put(int x, int y, int w0, int h0) {
    if (w0 <= 0 || h0 <= 0) return;
    XPutImage(d, w, gc, image, x, y, x, y, unsigned(w0), unsigned(h0));
  }

  // Black bars and, once the machine shows mode 13h, the picture.
  void drawWhole() {
    std::fill(pixels.begin(), pixels.end(), opaque);
    if (seenFrame && tracker.showsGraphics()) {
      const std::vector<render::RowSpan> all(render::kGraphicsHeight,
                                             render::RowSpan{0, render::kGraphicsWidth});
      drawPicture(all);
    }
    put(0, 0, width, height);
    wholeNeeded = false;
  }

  void drawPart(std::span<const render::RowSpan> rows) {
    drawPicture(rows);
    render::joinRects(drawn);  // one request a piece
    for (const render::PixelRect& r : drawn) put(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  }

  // The frame rate over the picture's lower left corner: white 8 x 16 glyphs (twice as large
  // from a window 800 pixels high on) on a black box, stamped into the window buffer after
  // every change of the picture so that the picture never covers it.
  void stampFps() {
    if (fpsText.empty()) return;
    const int scale = height >= 800 ? 2 : 1, pad = 4 * scale;
    const int boxWidth = int(fpsText.size()) * 8 * scale + 2 * pad;
    const int boxHeight = 16 * scale + 2 * pad;
    const int x0 = layout.x, y1 = layout.y + layout.height;
    fpsBox = {std::max(0, x0), std::max(0, y1 - boxHeight), std::min(width, x0 + boxWidth),
              std::min(height, y1)};
    const Channel red(visual->red_mask), green(visual->green_mask), blue(visual->blue_mask);
    const uint32_t white = opaque | red.place(255) | green.place(255) | blue.place(255);
    const uint8_t* font = render::textFont8x16();
    for (int y = fpsBox.y0; y < fpsBox.y1; ++y) {
      uint32_t* row = &pixels[size_t(y) * size_t(width)];
      const int gy = (y - (y1 - boxHeight) - pad) / scale;
      for (int x = fpsBox.x0; x < fpsBox.x1; ++x) {
        const int tx = x - x0 - pad;
        bool dot = false;
        if (gy >= 0 && gy < 16 && tx >= 0 && tx < int(fpsText.size()) * 8 * scale) {
          const uint8_t c = uint8_t(fpsText[size_t(tx / (8 * scale))]);
          dot = (font[c * 16 + gy] & (0x80 >> (tx / scale % 8))) != 0;
        }
        row[x] = dot ? white : opaque;
      }
    }
  }

  void putFps() { put(fpsBox.x0, fpsBox.y0, fpsBox.x1 - fpsBox.x0, fpsBox.y1 - fpsBox.y0); }

  // The changed picture rows into the window buffer; `drawn` says where they went.
  void drawPicture(std::span<const render::RowSpan> rows) {
    drawn.clear();
    render::scaleRows(tracker.frame(), rows, layout, colours.data(),
                      {reinterpret_cast<uint8_t*>(pixels.data()), width * 4, opaque}, drawn);
    stampFps();
  }

  void checkDisplay() const {
    if (displayLost) throw std::runtime_error("the connection to the X server was lost");
  }

  // Whether the server may have sent something: events Xlib read on the way with a reply,
  // or the connection readable (as it is when the connection is lost). XPending alone would
  // flush and try a read every frame.
  bool serverMaySend() const {
    if (XEventsQueued(d, QueuedAlready) > 0) return true;
    pollfd connection{ConnectionNumber(d), POLLIN, 0};
    return poll(&connection, 1, 0) != 0;
  }

  void handleEvents() {
    if (StopSignals::received() != 0 || gWindowGone) throw machine::PowerOff{};
    checkDisplay();
    // XPending first: it is what finds a lost connection; then nothing more is read.
    while (serverMaySend() && XPending(d) > 0 && !displayLost) {
      XEvent e{};
      XNextEvent(d, &e);
      switch (e.type) {
        case ConfigureNotify:
          if (e.xconfigure.window == w) resize(e.xconfigure.width, e.xconfigure.height);
          break;
        case Expose:
          if (e.xexpose.count == 0) wholeNeeded = true;
          break;
        case DestroyNotify:
          if (e.xdestroywindow.window == w) {
            w = 0;  // nothing left to destroy
            throw machine::PowerOff{};
          }
          break;
        case ClientMessage:
          if (ownWindow && Atom(e.xclient.data.l[0]) == wmDelete) throw machine::PowerOff{};
          break;
        case KeyPress: {
          // Only our own window asks for keys: q or Esc closes it.
          const KeySym key = XLookupKeysym(&e.xkey, 0);
          if (key == XK_q || key == XK_Escape) throw machine::PowerOff{};
          break;
        }
        default:
          break;
      }
    }
    checkDisplay();
    if (gWindowGone) throw machine::PowerOff{};
    if (wholeNeeded) {
      drawWhole();
      XFlush(d);
    }
  }

  // Blocks until the X server or a signal has something, or `nanos` pass (-1: no limit).
  // Every drawing flushes its requests itself: an empty flush would still try a read.
  void waitForEvents(int64_t nanos) {
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {signals.wakeDescriptor(), POLLIN, 0}};
    if (nanos < 0) {
      ppoll(fds, 2, nullptr, nullptr);
      return;
    }
    const timespec timeout{time_t(nanos / 1000000000), long(nanos % 1000000000)};
    ppoll(fds, 2, &timeout, nullptr);
  }

  // Frames the machine showed (its retrace, 70 a second at most), whether or not they
  // changed the picture.
  // Draws what changed since the last frame shown.
  void show(machine::Machine& m);

  void countFrame() {
    if (!options.showFps) return;
    const int64_t now = hostNanos();
    if (fpsSince == 0) fpsSince = now;
    ++framesShown;
    if (now - fpsSince < 1000000000) return;
    const double seconds = double(now - fpsSince) / 1e9;
    char text[32];
    std::snprintf(text, sizeof text, "FPS: %.1f", framesShown / seconds);
    fpsText = text;
    fpsSince = now;
    framesShown = 0;
    stampFps();
    putFps();
    XFlush(d);
  }
};

XFrontend::XFrontend(const XPlace& place, XOptions options) : s_(std::make_unique<State>()) {
  State& s = *s_;
  s.options = options;
  s.d = XOpenDisplay(place.display ? place.display->c_str() : nullptr);
  if (s.d == nullptr) {
    throw std::runtime_error("cannot open the X display " +
                             (place.display ? *place.display : std::string(XDisplayName(nullptr))));
  }
  XSetErrorHandler(noteXError);
  XSetIOErrorHandler(quietIoError);
  XSetIOErrorExitHandler(
      s.d, [](Display*, void* state) { static_cast<State*>(state)->displayLost = true; }, &s);
  const int screen = DefaultScreen(s.d);
  switch (place.kind) {
    case XPlace::Kind::kWindowId:
      s.w = Window(place.windowId);
      break;
    case XPlace::Kind::kRoot:
      s.w = RootWindow(s.d, screen);
      break;
    case XPlace::Kind::kOwnWindow: {
      const unsigned long black = BlackPixel(s.d, screen);
      s.w = XCreateSimpleWindow(s.d, RootWindow(s.d, screen), 0, 0, 640, 480, 0, black, black);
      s.ownWindow = true;
      XStoreName(s.d, s.w, "vornatubes");
      XClassHint hint{const_cast<char*>("vornatubes"), const_cast<char*>("Vornatubes")};
      XSetClassHint(s.d, s.w, &hint);
      s.wmDelete = XInternAtom(s.d, "WM_DELETE_WINDOW", False);
      XSetWMProtocols(s.d, s.w, &s.wmDelete, 1);
      break;
    }
  }
  XWindowAttributes a{};
  gWindowGone = false;
  if (XGetWindowAttributes(s.d, s.w, &a) == 0 || gWindowGone) {
    s.w = 0;
    throw std::runtime_error("there is no window " + hexId(place.windowId) + " on this display");
  }
  if (a.visual->c_class != TrueColor || a.depth < 24 || !byteChannels(a.visual)) {
    throw std::runtime_error("the window " + hexId(s.w) + " is not 24-bit true colour");
  }
  s.visual = a.visual;
  s.depth = a.depth;
  if (a.depth == 32) {
    s.opaque = ~uint32_t(a.visual->red_mask | a.visual->green_mask | a.visual->blue_mask);
  }
  // Structure and exposure only: anyone may ask for them, unlike the buttons a screen saver's
  // owner holds, and keys only in a window of our own.
  XSelectInput(s.d, s.w,
               StructureNotifyMask | ExposureMask | (s.ownWindow ? KeyPressMask : NoEventMask));
  s.gc = XCreateGC(s.d, s.w, 0, nullptr);
  s.resize(a.width, a.height);
  if (s.ownWindow) XMapWindow(s.d, s.w);
  XFlush(s.d);
  render::requestPreciseWakeups();
}

XFrontend::~XFrontend() = default;

void XFrontend::present(machine::Machine& m) {
  State& s = *s_;
  s.handleEvents();
  // A frame left out is not looked at: the next look finds its changes with its own. The
  // picture held from -still on is the last one whatever the pacing says.
  const bool hold = s.options.holdAt && m.now() >= *s.options.holdAt;
  if (s.pacing.take(m.now()) || s.wholeNeeded || hold) s.show(m);
  s.countFrame();
  if (hold) {
    for (;;) {  // ends with PowerOff from the events
      s.handleEvents();
      s.waitForEvents(-1);
    }
  }
}

void XFrontend::State::show(machine::Machine& m) {
  const render::DisplayChange change = tracker.update(m);
  const bool first = !seenFrame;
  seenFrame = true;
  if (change.paletteChanged || first) updateColours();
  bool changed = false;
  if (first || change.pictureResized || change.paletteChanged || wholeNeeded) {
    drawWhole();
    changed = true;
  } else if (tracker.showsGraphics() && !change.changed.empty()) {
    drawPart(change.rows);
    changed = true;
  }
  if (changed) XFlush(d);
}

void XFrontend::pollInput(machine::Machine&) {
  s_->handleEvents();  // a display mode takes no keys for the machine
}

void XFrontend::sleepUntil(machine::Machine& m, uint64_t until) {
  State& s = *s_;
  // A frame the pacing left out is shown before a sleep longer than a frame.
  if (s.pacing.due() && until > m.now() + machine::kPitHz / machine::kRetraceHz) {
    s.pacing.force(m.now());
    s.show(m);
  }
  for (;;) {
    s.handleEvents();
    const int64_t nanos = m.clock().hostNanosUntil(until);
    if (nanos <= 0) return;
    s.waitForEvents(nanos);
  }
}

}  // namespace host::tubes
