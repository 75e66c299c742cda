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
      w = a == b ? 0 : (u & 255);
      if (w == 0) b = a;
    } else {
      a = b = int64_t(o) * picture / out;
    }
    axis.a[size_t(o)] = uint16_t(a);
    axis.b[size_t(o)] = uint16_t(b);
    axis.w[size_t(o)] = uint8_t(w);
  }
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
  axis.runOf.resize(size_t(out));
  for (int o = 0; o < out; ++o) {
    const size_t i = size_t(o);
    const bool same = !axis.runs.empty() && axis.runs.back().a == axis.a[i] &&
                      axis.runs.back().b == axis.b[i] && axis.runs.back().w == axis.w[i];
    if (same) {
      ++axis.runs.back().count;
    } else {
      axis.runs.push_back({o, 1, axis.a[i], axis.b[i], axis.w[i]});
    }
    axis.runOf[i] = int(axis.runs.size()) - 1;
  }
  return axis;
}

// The size of a picture of `w` x `h` as a 4:3 monitor shows it, filling the window one way.
void fitFourThirds(int windowW, int windowH, int& w, int& h) {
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
      while (pictureWidth * (scale + 1) <= windowWidth &&
             pictureHeight * (scale + 1) <= windowHeight) {
        ++scale;
      }
      layout.width = pictureWidth * scale;
      layout.height = pictureHeight * scale;
      break;
    }
  }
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

namespace {
// Window pixels [left, right) of one window row, from picture rows `upper` and `lower`
// blended with weight wy: one colour a run of alike columns.
void fillRow(uint32_t* line, int left, int right, const ScaleAxis& cols, const uint8_t* upper,
             const uint8_t* lower, uint8_t wy, const uint32_t* colours, uint32_t setBits) {
  for (size_t k = size_t(cols.runOf[size_t(left)]);; ++k) {
    const ScaleAxis::Run& run = cols.runs[k];
    const int from = std::max(run.start, left), to = std::min(run.start + run.count, right);
    uint32_t colour = blend(colours[upper[run.a]], colours[upper[run.b]], run.w);
    if (wy != 0) {
      colour = blend(colour, blend(colours[lower[run.a]], colours[lower[run.b]], run.w), wy);
    }
    colour |= setBits;
    for (int x = from; x < to; ++x) line[x] = colour;
    if (to >= right) return;
  }
}
}  // namespace

void scaleRows(const IndexedFrame& frame, std::span<const RowSpan> rows, const ScaleLayout& layout,
               const uint32_t* colours, const WindowPixels& window, std::vector<PixelRect>& drawn) {
  int firstRow = 0;
  while (firstRow < int(rows.size()) && rows[size_t(firstRow)].empty()) ++firstRow;
  if (firstRow == int(rows.size())) return;
  int lastRow = int(rows.size()) - 1;
  while (rows[size_t(lastRow)].empty()) --lastRow;
  const ScaleAxis& cols = layout.columns;
  const ScaleAxis& axis = layout.rows;
  const int top = axis.first[size_t(firstRow)], bottom = axis.end[size_t(lastRow) + 1];
  bool growing = false;                // whether drawn.back() ends at row o and may grow
  const uint32_t* previous = nullptr;  // the last window row drawn, if it is row o - 1
  for (int o = top; o < bottom; ++o) {
    const size_t i = size_t(o);
    const uint16_t ra = axis.a[i], rb = axis.b[i];
    const uint8_t wy = axis.w[i];
    RowSpan span = rows[ra];
    span.include(rows[rb].x0, rows[rb].x1);
    if (span.empty()) {
      previous = nullptr;
      growing = false;
      continue;
    }
    const int left = cols.first[size_t(span.x0)], right = cols.end[size_t(span.x1)];
    auto* line =
        reinterpret_cast<uint32_t*>(window.pixels + size_t(layout.y + o) * size_t(window.pitch)) +
        layout.x;
    // A window row made as the one above it is a copy of it.
    if (previous != nullptr && ra == axis.a[i - 1] && rb == axis.b[i - 1] && wy == axis.w[i - 1]) {
      std::memcpy(line + left, previous + left, size_t(right - left) * sizeof(uint32_t));
    } else {
      fillRow(line, left, right, cols, &frame.pixels[size_t(ra) * frame.width],
              &frame.pixels[size_t(rb) * frame.width], wy, colours, window.setBits);
    }
    previous = line;
    const PixelRect here{layout.x + left, layout.y + o, layout.x + right, layout.y + o + 1};
    if (growing && drawn.back().x0 == here.x0 && drawn.back().x1 == here.x1) {
      drawn.back().y1 = here.y1;
    } else {
      drawn.push_back(here);
      growing = true;
    }
  }
}

void joinRects(std::vector<PixelRect>& rects) {
  auto area = [](const PixelRect& r) { return int64_t(r.x1 - r.x0) * (r.y1 - r.y0); };
  size_t kept = 0;
  int64_t keptArea = 0;  // the pixels of the rectangles joined into rects[kept - 1]
  for (const PixelRect& r : rects) {
    if (kept > 0 && rects[kept - 1].y1 == r.y0) {
      PixelRect joined = rects[kept - 1];
      joined.include(r);
      if (area(joined) * 4 <= (keptArea + area(r)) * 5) {
        rects[kept - 1] = joined;
        keptArea += area(r);
        continue;
      }
    }
    rects[kept++] = r;
    keptArea = area(r);
  }
  rects.resize(kept);
}

void scaleInto(const IndexedFrame& frame, const PixelRect& rect, const ScaleLayout& layout,
               const uint32_t* colours, const WindowPixels& window) {
  if (rect.empty()) return;
  std::vector<RowSpan> rows(frame.height);
  for (int y = rect.y0; y < rect.y1; ++y) rows[size_t(y)] = {rect.x0, rect.x1};
  std::vector<PixelRect> drawn;
  scaleRows(frame, rows, layout, colours, window, drawn);
}

}  // namespace host::render
