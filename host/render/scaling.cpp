#include "host/render/scaling.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  axis.plain.assign(size_t(picture), -1);
  for (int o = out - 1; o >= 0; --o) {
    const size_t i = size_t(o);
    if (axis.w[i] == 0) {
      axis.plain[axis.a[i]] = o;
    } else {
      axis.blends = true;
    }
  }
  if (picture > 0 && out % picture == 0) {
    const int k = out / picture;
    bool exact = true;
    for (int o = 0; o < out && exact; ++o) {
      const size_t i = size_t(o);
      exact = axis.w[i] == 0 && axis.a[i] == o / k && axis.b[i] == o / k;
    }
    if (exact) axis.multiple = k;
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

// An unblended-down window row [left, right) of picture row `row`: the picture pixels'
// colours first, then each window pixel from its one or two of them.
constexpr int kMostPictureWidth = 1024;
void fillPlainRow(uint32_t* line, int left, int right, const ScaleAxis& cols, const uint8_t* row,
                  const uint32_t* colours, uint32_t setBits) {
  uint32_t picture[kMostPictureWidth];
  const int from = cols.a[size_t(left)], to = cols.b[size_t(right) - 1] + 1;
  for (int x = from; x < to; ++x) picture[x] = colours[row[x]];
  const uint16_t* a = cols.a.data();
  const uint16_t* b = cols.b.data();
  const uint8_t* w = cols.w.data();
  for (int o = left; o < right; ++o) line[o] = blend(picture[a[o]], picture[b[o]], w[o]) | setBits;
}

// The same for columns that are a whole multiple K of the picture's: picture pixels [x0, x1)
// give window pixels [x0 * K, x1 * K), K alike each.
template <int K>
void fillMultipleOf(uint32_t* line, int x0, int x1, int, const uint8_t* upper, const uint8_t* lower,
                    uint8_t wy, const uint32_t* colours, uint32_t setBits) {
  uint32_t* out = line + size_t(x0) * K;
  if (wy == 0) {
    for (int x = x0; x < x1; ++x, out += K) {
      const uint32_t colour = colours[upper[x]] | setBits;
      for (int k = 0; k < K; ++k) out[k] = colour;
    }
    return;
  }
  for (int x = x0; x < x1; ++x, out += K) {
    const uint32_t colour = blend(colours[upper[x]], colours[lower[x]], wy) | setBits;
    for (int k = 0; k < K; ++k) out[k] = colour;
  }
}

void fillMultiple(uint32_t* line, int x0, int x1, int k, const uint8_t* upper, const uint8_t* lower,
                  uint8_t wy, const uint32_t* colours, uint32_t setBits) {
  uint32_t* out = line + size_t(x0) * size_t(k);
  for (int x = x0; x < x1; ++x, out += k) {
    uint32_t colour = colours[upper[x]];
    if (wy != 0) colour = blend(colour, colours[lower[x]], wy);
    std::fill_n(out, k, colour | setBits);
  }
}

using FillMultiple = void (*)(uint32_t*, int, int, int, const uint8_t*, const uint8_t*, uint8_t,
                              const uint32_t*, uint32_t);

// The common multiples get loops the compiler unrolls.
FillMultiple fillMultipleFor(int k) {
  switch (k) {
    case 1:
      return fillMultipleOf<1>;
    case 2:
      return fillMultipleOf<2>;
    case 3:
      return fillMultipleOf<3>;
    case 4:
      return fillMultipleOf<4>;
    case 5:
      return fillMultipleOf<5>;
    case 6:
      return fillMultipleOf<6>;
    default:
      return fillMultiple;
  }
}

// Window pixels [0, n) blended from two window rows already drawn, out = (p * (256 - w) +
// q * w) / 256 a channel, as blend() does it: in 16-bit lanes, four pixels at a time, where
// the processor has them (x86-64 always has SSE2).
void blendLines(uint32_t* out, const uint32_t* p, const uint32_t* q, int n, uint32_t w,
                uint32_t setBits) {
  const uint32_t v = 256 - w;
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i wv = _mm_set1_epi16(int16_t(w)), vv = _mm_set1_epi16(int16_t(v));
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF), bits = _mm_set1_epi32(int32_t(setBits));
  auto half = [&](__m128i a, __m128i b) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, vv), _mm_mullo_epi16(b, wv)), 8);
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i));
    const __m128i low = half(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
    const __m128i high = half(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
    const __m128i mixed = _mm_or_si128(_mm_and_si128(_mm_packus_epi16(low, high), rgb), bits);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), mixed);
  }
#endif
  for (; i < n; ++i) {
    const uint32_t rb = ((p[i] & 0xFF00FF) * v + (q[i] & 0xFF00FF) * w) >> 8 & 0xFF00FF;
    const uint32_t g = ((p[i] & 0x00FF00) * v + (q[i] & 0x00FF00) * w) >> 8 & 0x00FF00;
    out[i] = rb | g | setBits;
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
  const FillMultiple fillWhole = cols.multiple > 0 ? fillMultipleFor(cols.multiple) : nullptr;
  const int height = int(rows.size());
  auto lineAt = [&](int o) {
    return reinterpret_cast<uint32_t*>(window.pixels +
                                       size_t(layout.y + o) * size_t(window.pitch)) +
           layout.x;
  };
  // The picture columns window row o is drawn from (empty: left as it is). A blended row is
  // made from the unblended rows of its two picture rows, so those are drawn wide enough for
  // the blended rows beside them.
  auto spanOf = [&](int o) {
    const size_t i = size_t(o);
    RowSpan span = rows[axis.a[i]];
    span.include(rows[axis.b[i]].x0, rows[axis.b[i]].x1);
    if (axis.w[i] == 0 && axis.blends) {
      const int r = axis.a[i];
      if (r > 0) span.include(rows[size_t(r) - 1].x0, rows[size_t(r) - 1].x1);
      if (r + 1 < height) span.include(rows[size_t(r) + 1].x0, rows[size_t(r) + 1].x1);
    }
    return span;
  };
  // Unblended rows first, then the blended ones from them; a row made as the one above it is
  // a copy of it.
  for (const bool blended : {false, true}) {
    const uint32_t* previous = nullptr;  // the last window row drawn, if it is row o - 1
    for (int o = top; o < bottom; ++o) {
      const size_t i = size_t(o);
      const uint16_t ra = axis.a[i], rb = axis.b[i];
      const uint8_t wy = axis.w[i];
      if ((wy != 0) != blended) {
        previous = nullptr;
        continue;
      }
      const RowSpan span = spanOf(o);
      if (span.empty()) {
        previous = nullptr;
        continue;
      }
      const int left = cols.first[size_t(span.x0)], right = cols.end[size_t(span.x1)];
      uint32_t* line = lineAt(o);
      const int upperRow = axis.plain[ra], lowerRow = axis.plain[rb];
      if (previous != nullptr && ra == axis.a[i - 1] && rb == axis.b[i - 1] &&
          wy == axis.w[i - 1]) {
        std::memcpy(line + left, previous + left, size_t(right - left) * sizeof(uint32_t));
      } else if (wy != 0 && upperRow >= top && upperRow < bottom && lowerRow >= top &&
                 lowerRow < bottom) {
        blendLines(line + left, lineAt(upperRow) + left, lineAt(lowerRow) + left, right - left, wy,
                   window.setBits);
      } else if (fillWhole != nullptr) {
        fillWhole(line, span.x0, span.x1, cols.multiple, &frame.pixels[size_t(ra) * frame.width],
                  &frame.pixels[size_t(rb) * frame.width], wy, colours, window.setBits);
      } else if (wy == 0 && frame.width <= kMostPictureWidth) {
        fillPlainRow(line, left, right, cols, &frame.pixels[size_t(ra) * frame.width], colours,
                     window.setBits);
      } else {
        fillRow(line, left, right, cols, &frame.pixels[size_t(ra) * frame.width],
                &frame.pixels[size_t(rb) * frame.width], wy, colours, window.setBits);
      }
      previous = line;
    }
  }
  bool growing = false;  // whether drawn.back() ends at row o and may grow
  for (int o = top; o < bottom; ++o) {
    const RowSpan span = spanOf(o);
    if (span.empty()) {
      growing = false;
      continue;
    }
    const PixelRect here{layout.x + cols.first[size_t(span.x0)], layout.y + o,
                         layout.x + cols.end[size_t(span.x1)], layout.y + o + 1};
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
