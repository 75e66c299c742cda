// Clipped straight lines with an 8-bit fixed-point trace.
#include "kit/lines.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "kit/shapes.h"
#include "kit/wide.h"
#include "platform/cost.h"

namespace kit {

namespace {
int32_t magnitude(int32_t x) {
  return x < 0 ? -x : x;
}
}  // namespace

void traceLine(const Surface& target, uint8_t colour, int32_t r1, int32_t c1, int32_t r2,
               int32_t c2) {
  const int32_t H = target.rows, W = target.cols;
  if (H <= 0 || W <= 0) return;
  if (r2 < r1) {
    std::swap(r1, r2);
    std::swap(c1, c2);
  }
  if (r1 >= H || r2 < 0) return;

  // Rows first, then columns, each clipped end moved along the line.
  if (r1 < 0) {
    c1 = c1 + mulDivWide(c2 - c1, -r1, r2 - r1);
    r1 = 0;
  }
  if (r2 > H - 1) {
    c2 = c1 + mulDivWide(c2 - c1, H - 1 - r1, r2 - r1);
    r2 = H - 1;
  }
  if (std::min(c1, c2) >= W || std::max(c1, c2) < 0) return;
  if (c1 < c2) {
    if (c1 < 0) {
      r1 = r1 + mulDivWide(r2 - r1, -c1, c2 - c1);
      c1 = 0;
    }
    if (c2 > W - 1) {
      r2 = r1 + mulDivWide(r2 - r1, W - 1 - c1, c2 - c1);
      c2 = W - 1;
    }
  } else {
    if (c1 > W - 1) {
      r1 = r1 + mulDivWide(r2 - r1, W - 1 - c1, c2 - c1);
      c1 = W - 1;
    }
    if (c2 < 0) {
      r2 = r1 + mulDivWide(r2 - r1, -c1, c2 - c1);
      c2 = 0;
    }
  }

  const int32_t dr = magnitude(r2 - r1);
  if (dr == 0) {
    const int32_t from = std::min(c1, c2);
    platform::fillBytes(target.row(r1) + from, colour, size_t(std::max(c1, c2) - from + 1));
    return;
  }
  const int32_t dc = magnitude(c2 - c1);
  if (dc == 0) {
    platform::Bytes pixel = target.row(std::min(r1, r2)) + c1;
    for (int32_t i = 0; i <= dr; ++i, pixel += target.stride) *pixel = colour;
    return;
  }

  const int32_t R = dr + 1, C = dc + 1;
  const int32_t step = mulDivWide(C, 256, R);  // columns per row, in 1/256
  // The trace starts at the left end and moves right; the other end is plotted first.
  int32_t row, col, rowStep;
  if (c2 > c1) {
    target.row(r2)[c2] = colour;
    row = r1, col = c1, rowStep = target.stride;
  } else {
    target.row(r1)[c1] = colour;
    row = r2, col = c2, rowStep = -target.stride;
  }
  platform::Bytes rowStart = target.row(row);
  int32_t a = 0;
  if (C >= R) {
    // Shallow: a run of n pixels on every row. The runs add up to at most C pixels: the step
    // is rounded by at most half a unit, which adds up to a whole pixel only over 512 rows,
    // and a target of at most 65536 pixels has no shallow line that long.
    for (int32_t i = 0; i < R; ++i, rowStart += rowStep) {
      a += step;
      const int32_t n = a >> 8;
      a &= 0xFF;
      platform::fillBytes(rowStart + col, colour, size_t(n));
      col += n;
    }
  } else {
    // Steep: one pixel on every row. The last rows can lie one column beyond the end point;
    // such a pixel is drawn only inside the target.
    for (int32_t i = 0; i < R; ++i, rowStart += rowStep) {
      a += step;
      if (col < W) rowStart[col] = colour;
      col += a >> 8;
      a &= 0xFF;
    }
  }
}

void drawLine(Process& p, int16_t colour, int16_t row1, int16_t col1, int16_t row2, int16_t col2,
              FarPtr target) {
  traceLine(shapeSurface(p, target), uint8_t(colour), row1, col1, row2, col2);
  p.pc.spend(lineNanos(row1, col1, row2, col2));
}

uint64_t lineNanos(int16_t row1, int16_t col1, int16_t row2, int16_t col2) {
  // One pixel a step along the longer axis.
  const int32_t rows = std::abs(int32_t{row2} - row1), cols = std::abs(int32_t{col2} - col1);
  return platform::cost::spots(uint64_t(std::max(rows, cols)) + 1);
}

}  // namespace kit
