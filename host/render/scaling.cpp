/*
 * Fits a picture into a window and paints it there. scaleLayout chooses the size, centres it and
 * builds a table for each axis, giving every window pixel two picture pixels and a weight between
 * them. scaleInto paints from those tables, and windowRect looks up the same tables to tell which
 * window area a picture rectangle touches. A layout holds for one window size, picture size and
 * look.
 */
#include "host/render/scaling.h"

#include <algorithm>
#include <cstring>

namespace host::render {
namespace {
// Picture pixels -> `out` window pixels: each picture pixel first repeated `multiple` times,
// then (smooth) a linear step from that size to `out`, or (not smooth) the nearest pixel.
ScaleAxis makeAxis(int picture, int out, int multiple, bool smooth) {
  ScaleAxis axis;
  axis.a.resize(size_t(out));
  axis.b.resize(size_t(out));
  axis.w.resize(size_t(out));
  const int64_t scaled = int64_t(picture) * multiple;
  for (int o = 0; o < out; ++o) {
    int64_t a = 0, b = 0, w = 0;
    if (smooth && scaled != out) {
      // The centre of window pixel o in the repeated picture, in 1/256 pixels.
      const int64_t u = (int64_t(2 * o + 1) * scaled * 128) / out - 128;
      const int64_t i0 = std::clamp<int64_t>(u >> 8, 0, scaled - 1);
      const int64_t i1 = std::min<int64_t>(u < 0 ? 0 : i0 + 1, scaled - 1);
      a = i0 / multiple;
      b = i1 / multiple;
      // Two repeats of the same picture pixel need no mixing, so only window pixels across an edge
      // are blended and the rest stay sharp.
      w = a == b ? 0 : (u & 255);
      if (w == 0) b = a;
    } else {
      a = b = int64_t(o) * picture / out;
    }
    axis.a[size_t(o)] = uint16_t(a);
    axis.b[size_t(o)] = uint16_t(b);
    axis.w[size_t(o)] = uint8_t(w);
  }
  // `first[c]` is the first window pixel whose `b` reaches c, `end[c]` the first whose `a` does. A
  // change to pixels x0 to x1 - 1 thus spans first[x0] to end[x1], blended edges included: in the
  // 800-wide example, pixel 0 covers window pixels 0 to 2. The extra entry at `picture` serves
  // rectangles ending at the far edge.
  axis.first.assign(size_t(picture) + 1, out);
  axis.end.assign(size_t(picture) + 1, out);
  for (int c = 0; c <= picture; ++c) {
    int o = 0;
    while (o < out && axis.b[size_t(o)] < c) ++o;
    axis.first[size_t(c)] = o;
    o = 0;
    while (o < out && axis.a[size_t(o)] < c) ++o;
    axis.end[size_t(c)] = o;
  }
  return axis;
}

// The size of a picture of `w` x `h` as a 4:3 monitor shows it, filling the window one way.
void fitFourThirds(int windowW, int windowH, int& w, int& h) {
  // Cross-multiplied to compare shapes in integers: 1920 x 1080 is wider than 4:3, so the height
  // rules and gives 1440 x 1080.
  if (int64_t(windowW) * 3 <= int64_t(windowH) * 4) {
    w = windowW;
    h = windowW * 3 / 4;
  } else {
    h = windowH;
    w = windowH * 4 / 3;
  }
}

uint32_t blend(uint32_t p, uint32_t q, uint32_t w) {
  if (w == 0) return p;
  const uint32_t v = 256 - w;
  // Red and blue share one multiplication because the 8 bits between them hold the lower product;
  // the weights sum to 256, so nothing overflows 32 bits. Black and white at weight 128 give
  // 0x7F7F7F.
  const uint32_t rb = ((p & 0xFF00FF) * v + (q & 0xFF00FF) * w) >> 8 & 0xFF00FF;
  const uint32_t g = ((p & 0x00FF00) * v + (q & 0x00FF00) * w) >> 8 & 0x00FF00;
  return rb | g;
}
}  // namespace

PixelRect ScaleLayout::windowRect(const PixelRect& picture) const {
  if (picture.empty()) return {};
  return {x + columns.first[size_t(picture.x0)], y + rows.first[size_t(picture.y0)],
          x + columns.end[size_t(picture.x1)], y + rows.end[size_t(picture.y1)]};
}

ScaleLayout scaleLayout(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight,
                        ScaleLook look) {
  ScaleLayout layout;
  layout.pictureWidth = pictureWidth;
  layout.pictureHeight = pictureHeight;
  // At least 1, since std::clamp below needs an upper bound no smaller than its lower one.
  windowWidth = std::max(windowWidth, 1);
  windowHeight = std::max(windowHeight, 1);
  int multipleX = 1, multipleY = 1;
  bool smooth = false;
  switch (look) {
    case ScaleLook::kSharp: {
      fitFourThirds(windowWidth, windowHeight, layout.width, layout.height);
      multipleX = std::max(1, layout.width / pictureWidth);
      multipleY = std::max(1, layout.height / pictureHeight);
      smooth = true;
      break;
    }
    case ScaleLook::kInteger: {
      // The widest whole multiples whose shape is within a tenth of 4:3; without any, the
      // nearest shape (the widest of equals).
      bool found = false, foundGood = false;
      double bestError = 0;
      for (int mx = 1; mx * pictureWidth <= windowWidth; ++mx) {
        const int ideal =
            std::max(1, (mx * pictureWidth * 3 / 4 + pictureHeight / 2) / pictureHeight);
        const int my = std::min(ideal, std::max(1, windowHeight / pictureHeight));
        const double shape = double(mx * pictureWidth) / double(my * pictureHeight);
        const double error = shape > 4.0 / 3 ? shape / (4.0 / 3) - 1 : (4.0 / 3) / shape - 1;
        const bool good = error <= 0.1;
        // Once a shape is good, a wider good one replaces it even if its error is larger. For 320
        // x 200 in 1280 x 960, multiples 1 x 1 and 2 x 2 are off by 0.2, 3 x 4 by 0.11, and 4 x 4
        // by 0.2 again, so 3 x 4 wins with 960 x 800.
        const bool better = !found || (good && !foundGood) ||
                            (good == foundGood && (good || error <= bestError + 1e-9));
        if (better) {
          found = true;
          foundGood = good;
          bestError = error;
          multipleX = mx;
          multipleY = my;
        }
      }
      layout.width = pictureWidth * multipleX;
      layout.height = pictureHeight * multipleY;
      break;
    }
    case ScaleLook::kSquare: {
      int scale = 1;
      // Both axes share one scale, so pixels stay square: 320 x 200 in 1280 x 960 stops at 4,
      // which is 1280 x 800.
      while (pictureWidth * (scale + 1) <= windowWidth &&
             pictureHeight * (scale + 1) <= windowHeight) {
        ++scale;
      }
      layout.width = pictureWidth * scale;
      layout.height = pictureHeight * scale;
      break;
    }
  }
  // Only kInteger and kSquare get here, as they keep one multiple however small the window: 320 x
  // 200 in 160 x 200 shrinks by half to 160 x 100.
  if (layout.width > windowWidth || layout.height > windowHeight) {
    // Too small a window for even one multiple: shrink, keeping the shape.
    const double shrink =
        std::min(double(windowWidth) / layout.width, double(windowHeight) / layout.height);
    layout.width = std::clamp(int(layout.width * shrink), 1, windowWidth);
    layout.height = std::clamp(int(layout.height * shrink), 1, windowHeight);
    multipleX = multipleY = 1;
  }
  layout.x = (windowWidth - layout.width) / 2;
  layout.y = (windowHeight - layout.height) / 2;
  layout.columns = makeAxis(pictureWidth, layout.width, multipleX, smooth);
  layout.rows = makeAxis(pictureHeight, layout.height, multipleY, smooth);
  return layout;
}

void scaleInto(const IndexedFrame& frame, const PixelRect& rect, const ScaleLayout& layout,
               const uint32_t* colours, uint8_t* window, int windowPitch) {
  if (rect.empty()) return;
  const ScaleAxis& cols = layout.columns;
  const ScaleAxis& rows = layout.rows;
  // These bounds take in window pixels that also blend a neighbour outside `rect`, so `frame` must
  // hold the whole current picture.
  const int left = cols.first[size_t(rect.x0)], right = cols.end[size_t(rect.x1)];
  const int top = rows.first[size_t(rect.y0)], bottom = rows.end[size_t(rect.y1)];
  const size_t bytes = size_t(right - left) * sizeof(uint32_t);
  // Null until this call has made a row, because the row above `top` is not painted here and may
  // be out of date.
  uint32_t* previous = nullptr;
  for (int o = top; o < bottom; ++o) {
    // The pitch counts bytes and is applied before the cast; `layout.x + left` counts 4-byte
    // pixels.
    auto* line = reinterpret_cast<uint32_t*>(window + size_t(layout.y + o) * size_t(windowPitch)) +
                 layout.x + left;
    const uint16_t ra = rows.a[size_t(o)], rb = rows.b[size_t(o)];
    const uint8_t wy = rows.w[size_t(o)];
    // A window row made as the one above it is a copy of it.
    if (previous != nullptr && o > top && ra == rows.a[size_t(o) - 1] &&
        rb == rows.b[size_t(o) - 1] && wy == rows.w[size_t(o) - 1]) {
      std::memcpy(line, previous, bytes);
      previous = line;
      continue;
    }
    const uint8_t* upper = &frame.pixels[size_t(ra) * frame.width];
    const uint8_t* lower = &frame.pixels[size_t(rb) * frame.width];
    for (int x = left; x < right; ++x) {
      const uint16_t ca = cols.a[size_t(x)], cb = cols.b[size_t(x)];
      const uint8_t wx = cols.w[size_t(x)];
      // Mixes along the row first, then between the two rows; a zero `wy` skips the lower row.
      const uint32_t top0 = blend(colours[upper[ca]], colours[upper[cb]], wx);
      line[x - left] =
          wy == 0 ? top0 : blend(top0, blend(colours[lower[ca]], colours[lower[cb]], wx), wy);
    }
    previous = line;
  }
}

}  // namespace host::render
