#pragma once
// A picture as the VGA sends it to the DAC: one DAC index per pixel.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/render/palette.h"

namespace host::render {

// Pixels [x0, x1) x [y0, y1) of the picture.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  void include(const PixelRect& r);
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Pixels [x0, x1) of one picture row.
struct RowSpan {
  int x0 = 0, x1 = 0;
  bool empty() const { return x1 <= x0; }
  void include(int from, int to);
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

struct IndexedFrame {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint8_t> pixels;  // row by row

  void resize(uint16_t w, uint16_t h) {
    width = w;
    height = h;
    pixels.assign(size_t{w} * h, 0);
  }
  uint8_t at(int x, int y) const { return pixels[size_t(y) * width + size_t(x)]; }
};

// Packed 8-bit red, green, blue, row by row (what a PNG writer takes).
std::vector<uint8_t> toRgb24(const IndexedFrame& frame, const RgbPalette& palette);

}  // namespace host::render
