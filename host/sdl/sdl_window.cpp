#include "host/sdl/sdl_window.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#if VPC_HAVE_X11
#include <X11/Xlib.h>
#endif

#include "host/render/display.h"
#include "host/render/palette.h"
#include "host/render/text_render.h"

namespace host::sdl {
namespace {
std::string displayName() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland != nullptr && *wayland != '\0') return std::string("WAYLAND_DISPLAY=") + wayland;
  return std::string("DISPLAY=") + (display != nullptr ? display : "");
}

#if VPC_HAVE_X11
// Xlib's own handler ends the process on any error, such as the BadWindow a window manager's
// restart brings (its frame window goes while requests about it are on their way). None of
// them is a reason to switch the machine off.
int keepRunningOnXError(Display*, XErrorEvent*) {
  return 0;
}
#endif

// What the display server says the window's drawable is: SDL's own idea can be wrong, as
// after a full-screen request that no window manager carried out.
SDL_Point realWindowSize(SDL_Window* window, SDL_Point fallback) {
#if VPC_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) != 0 && a.width > 0 &&
        a.height > 0) {
      return {a.width, a.height};
    }
  }
#else
  (void)window;
#endif
  return fallback;
}

// The last user of SDL lets it go whole, with the D-Bus connection it opened for itself.
void releaseSdl() {
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// The window first opens at a whole multiple of the text screen that fits nine tenths of the
// desktop, so both modes start sharp.
SDL_Point initialSize(render::ScaleLook look) {
  const int width = render::kTextWidth;
  const int height = look == render::ScaleLook::kSquare ? render::kTextHeight : width * 3 / 4;
  SDL_Rect usable{0, 0, width, height};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {width, height};
  const int scale = std::max(1, std::min(usable.w * 9 / 10 / width, usable.h * 9 / 10 / height));
  return {width * scale, height * scale};
}
}  // namespace

SdlWindow::SdlWindow(WindowOptions options) : options_(options) {
  // Let a compositing window manager keep presenting our frames in step with its refresh.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The display server's own shared-memory images: only the changed rectangles travel, and
  // SDL does not first start an OpenGL context to decide.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // vornapc is no reason to keep the desktop from blanking or locking.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // With only DISPLAY named, ask X alone: SDL would otherwise go on to Wayland (a warning
  // about XDG_RUNTIME_DIR) and to drivers that show nothing.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (std::getenv("SDL_VIDEODRIVER") == nullptr && (wayland == nullptr || *wayland == '\0')) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    releaseSdl();
    throw std::runtime_error("cannot open a window: no display answers at " + displayName() +
                             " (SDL: " + SDL_GetError() + ")");
  }
  // A driver that draws into memory is no window: nobody would see the machine.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    releaseSdl();
    throw std::runtime_error("cannot open a window: no display answers at " + displayName() +
                             " (SDL found only its " + driver + " driver)");
  }
  const SDL_Point size = initialSize(options.look);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("vornapc", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                             size.y, flags);
  if (window_ == nullptr) {
    const std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    releaseSdl();
    throw std::runtime_error("cannot open a window: " + reason);
  }
  SDL_SetWindowMinimumSize(window_, render::kGraphicsWidth, render::kGraphicsHeight);
#if VPC_HAVE_X11
  XSetErrorHandler(keepRunningOnXError);
#endif
  // Keys come as scan codes; no input method should compose text from them.
  SDL_StopTextInput();
}

SdlWindow::~SdlWindow() {
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  releaseSdl();
}

void SdlWindow::onWindowEvent(const SDL_WindowEvent& event) {
  if (event.windowID != id()) return;
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      surface_ = nullptr;  // SDL makes a new one for the new size
      needsRedraw_ = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      needsRedraw_ = true;
      break;
    default:
      break;
  }
}

void SdlWindow::toggleFullscreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  surface_ = nullptr;
  needsRedraw_ = true;
}

bool SdlWindow::prepareSurface() {
  if (surface_ != nullptr) return true;
  surface_ = SDL_GetWindowSurface(window_);
  if (surface_ == nullptr) return false;
  if (staging_ != nullptr) {
    SDL_FreeSurface(staging_);
    staging_ = nullptr;
  }
  if (surface_->format->BytesPerPixel != 4) {
    staging_ =
        SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32, SDL_PIXELFORMAT_XRGB8888);
    if (staging_ == nullptr) return false;
  }
  const SDL_PixelFormat* format = (staging_ != nullptr ? staging_ : surface_)->format;
  const render::RgbPalette rgb = render::rgbPalette(dac_);
  for (size_t i = 0; i < colours_.size(); ++i) {
    colours_[i] =
        SDL_MapRGB(format, render::redOf(rgb[i]), render::greenOf(rgb[i]), render::blueOf(rgb[i]));
  }
  if (frame_ != nullptr) {
    // Only the part of the surface that the window really shows holds the picture.
    const SDL_Point real = realWindowSize(window_, {surface_->w, surface_->h});
    layout_ = render::scaleLayout(std::min(surface_->w, real.x), std::min(surface_->h, real.y),
                                  frame_->width, frame_->height, options_.look);
  }
  return true;
}

void SdlWindow::show(const render::IndexedFrame& frame, const render::DisplayChange& change,
                     const machine::Vga::Dac& dac) {
  frame_ = &frame;
  if (change.paletteChanged) dac_ = dac;
  if (change.pictureResized || change.paletteChanged) {
    surface_ = nullptr;  // new colours or a new picture size: set up again, draw all
    needsRedraw_ = true;
  }
  if (needsRedraw_) {
    redraw();
    return;
  }
  if (change.changed.empty() || !prepareSurface()) return;
  draw(change.rows, false);
}

void SdlWindow::redraw() {
  if (frame_ == nullptr || !prepareSurface()) return;
  needsRedraw_ = false;
  const std::vector<render::RowSpan> all(frame_->height, render::RowSpan{0, frame_->width});
  draw(all, true);
}

void SdlWindow::draw(std::span<const render::RowSpan> rows, bool clearBorders) {
  SDL_Surface* target = staging_ != nullptr ? staging_ : surface_;
  if (clearBorders) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  drawn_.clear();
  render::scaleRows(*frame_, rows, layout_, colours_.data(),
                    {static_cast<uint8_t*>(target->pixels), target->pitch, 0}, drawn_);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  rects_.clear();
  if (clearBorders) {
    rects_.push_back({0, 0, surface_->w, surface_->h});
  } else {
    render::joinRects(drawn_);  // one shared-memory put a piece
    for (const render::PixelRect& w : drawn_)
      rects_.push_back({w.x0, w.y0, w.x1 - w.x0, w.y1 - w.y0});
  }
  if (rects_.empty()) return;
  if (staging_ != nullptr) {
    for (SDL_Rect& rect : rects_) SDL_BlitSurface(staging_, &rect, surface_, &rect);
  }
  SDL_UpdateWindowSurfaceRects(window_, rects_.data(), int(rects_.size()));
}

}  // namespace host::sdl
