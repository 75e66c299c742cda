/*
 * Grows change boxes and row spans to cover further pixels, and turns a frame of DAC indices into
 * packed RGB bytes through a palette.
 */
#include "host/render/indexed_frame.h"

#include <algorithm>

namespace host::render {

void PixelRect::include(const PixelRect& r) {
  // An empty rectangle must not count: joining {0, 0, 0, 0} to {10, 5, 20, 8} would drag the
  // corner to the origin.
  if (r.empty()) return;
  if (empty()) {
    *this = r;
    return;
  }
  x0 = std::min(x0, r.x0);
  y0 = std::min(y0, r.y0);
  x1 = std::max(x1, r.x1);
  y1 = std::max(y1, r.y1);
}

void RowSpan::include(int from, int to) {
  if (to <= from) return;
  if (empty()) {
    x0 = from;
    x1 = to;
    return;
  }
  x0 = std::min(x0, from);
  x1 = std::max(x1, to);
}

std::vector<uint8_t> toRgb24(const IndexedFrame& frame, const RgbPalette& palette) {
  std::vector<uint8_t> rgb(frame.pixels.size() * 3);
  for (size_t i = 0; i < frame.pixels.size(); ++i) {
    const uint32_t c = palette[frame.pixels[i]];
    rgb[i * 3] = redOf(c);
    rgb[i * 3 + 1] = greenOf(c);
    rgb[i * 3 + 2] = blueOf(c);
  }
  return rgb;
}

}  // namespace host::render
