#pragma once
// The window and its pixels: the picture scaled by whole multiples (optionally to 4:3),
// centred on black, drawn through the DAC. Only the window pixels of the picture's changed
// spans are redrawn and sent to the display server.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/render/display_changes.h"
#include "host/render/indexed_frame.h"
#include "host/render/scaling.h"

namespace host::sdl {

struct WindowOptions {
  render::ScaleLook look = render::ScaleLook::kSharp;
  bool fullscreen = false;
};

class SdlWindow {
 public:
  // Throws std::runtime_error with SDL's reason when no window can be opened.
  explicit SdlWindow(WindowOptions options);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Draws part `changed` of `frame` (the whole frame after a palette or size change).
  void show(const render::IndexedFrame& frame, const render::DisplayChange& change,
            const machine::Vga::Dac& dac);
  // Draws all of the last frame again (the window was resized or uncovered).
  void redraw();
  void toggleFullscreen();
  // A window event: size changes and exposure mark the window for a full redraw.
  void onWindowEvent(const SDL_WindowEvent& event);
  bool needsRedraw() const { return needsRedraw_; }
  uint32_t id() const { return SDL_GetWindowID(window_); }
  SDL_Window* window() const { return window_; }
  const render::ScaleLayout& layout() const { return layout_; }

 private:
  bool prepareSurface();
  void draw(std::span<const render::RowSpan> rows, bool clearBorders);

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's, valid until the next size change
  SDL_Surface* staging_ = nullptr;  // 32-bit copy when the window's pixels are not 32-bit
  const render::IndexedFrame* frame_ = nullptr;
  render::ScaleLayout layout_;
  machine::Vga::Dac dac_{};
  std::array<uint32_t, 256> colours_{};
  bool needsRedraw_ = true;
  std::vector<render::PixelRect> drawn_;  // kept between frames: no allocation per frame
  std::vector<SDL_Rect> rects_;
};

}  // namespace host::sdl
