// Trapezoids with flat top and bottom, cut into segments at the target's borders, and the
// rectangles resting on them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kit/arith.h"
#include "kit/lines.h"
#include "kit/shapes.h"
#include "kit/wide.h"
#include "platform/cost.h"

namespace kit {

namespace {

// Rows of break points always lie in the target. A column beyond the 16-bit range (a rectangle
// reaching past column 32767) is held at the range's end: every use of it cuts it at the
// target's border anyway.
int16_t saturated(int32_t x) {
  return int16_t(std::clamp<int32_t>(x, INT16_MIN, INT16_MAX));
}

// Up to four break points: the two ends and where a side crosses column 0 or W - 1.
struct BreakPoints {
  int16_t rows[4];
  int16_t lefts[4];
  int16_t rights[4];
  int16_t count = 0;
  void add(int32_t row, int32_t left, int32_t right) {
    set(count, row, left, right);
    ++count;
  }
  void set(int16_t i, int32_t row, int32_t left, int32_t right) {
    rows[i] = saturated(row);
    lefts[i] = saturated(left);
    rights[i] = saturated(right);
  }
};

int32_t signOf32(int32_t x) {
  return x < 0 ? -1 : 1;
}

// A span holds right - left + 1 pixels and at least 1; what lies outside the target is cut.
void fillSpan(const Surface& target, uint8_t colour, int32_t row, int32_t left, int32_t right) {
  if (row < 0 || row >= target.rows) return;
  const int32_t last = std::min(std::max(right, left), target.cols - 1);
  const int32_t first = std::max(left, int32_t{0});
  if (first <= last) platform::fillBytes(target.row(row) + first, colour, size_t(last - first + 1));
}

// Rows a .. b - 1, both sides moved by 1/256-pixel steps whose whole part is taken towards zero
// while the signed fraction stays in the accumulator.
void fillSegment(const Surface& target, uint8_t colour, int32_t a, int32_t La, int32_t Ra,
                 int32_t b, int32_t Lb, int32_t Rb) {
  const int32_t stepL = mulDivWide(Lb - La, 256, b - a);
  const int32_t stepR = mulDivWide(Rb - Ra, 256, b - a);
  int32_t left = La, right = Ra, accL = 0, accR = 0;
  for (int32_t row = a; row < b; ++row) {
    fillSpan(target, colour, row, left, right);
    accL += stepL;
    left += accL / 256;
    accL %= 256;
    accR += stepR;
    right += accR / 256;
    accR %= 256;
  }
}

}  // namespace

void fillQuad(const Surface& target, uint8_t colour, int32_t r1, int32_t L1, int32_t R1, int32_t r2,
              int32_t L2, int32_t R2) {
  const int32_t H = target.rows, W = target.cols;
  if (H <= 0 || W <= 0 || r1 >= H || r2 < 0) return;
  if (r1 == r2) {
    traceLine(target, colour, r1, std::min(L1, L2), r1, std::max(R1, R2));
    return;
  }
  if (r1 < 0) {
    L1 = L1 + mulDivWide(L2 - L1, -r1, r2 - r1);
    R1 = R1 + mulDivWide(R2 - R1, -r1, r2 - r1);
    r1 = 0;
  }
  if (r2 >= H) {
    L2 = L1 + mulDivWide(L2 - L1, H - 1 - r1, r2 - r1);
    R2 = R1 + mulDivWide(R2 - R1, H - 1 - r1, r2 - r1);
    r2 = H - 1;
  }
  BreakPoints points;
  points.add(r1, L1, R1);
  points.add(r2, L2, R2);
  if (std::min(L1, L2) >= W || std::max(R1, R2) < 0) return;

  // A replaced end changes only its break point; the crossings below are taken on the sides
  // as they are, so a side that leaves through both borders is still followed between them.
  if (signOf32(L1 - W) != signOf32(L2 - W)) {  // the left side leaves through the right border
    const int32_t rc = r1 + mulDivWide(r2 - r1, W - 1 - L1, L2 - L1);
    points.set(L1 >= W ? 0 : 1, rc, W - 1, W - 1);
  }
  if (signOf32(R1) != signOf32(R2)) {  // the right side leaves through the left border
    const int32_t rc = r1 + mulDivWide(r2 - r1, -R1, R2 - R1);
    points.set(R1 < 0 ? 0 : 1, rc, 0, 0);
  }
  if (signOf32(L1) != signOf32(L2)) {  // the left side crosses column 0
    const int32_t rc = r1 + mulDivWide(r2 - r1, -L1, L2 - L1);
    points.add(rc, 0, R1 + mulDivWide(R2 - R1, rc - r1, r2 - r1));
  }
  if (signOf32(R1 - W) != signOf32(R2 - W)) {  // the right side crosses column W - 1
    const int32_t rc = r1 + mulDivWide(r2 - r1, W - 1 - R1, R2 - R1);
    points.add(rc, L1 + mulDivWide(L2 - L1, rc - r1, r2 - r1), W - 1);
  }

  points.count = sortKeys(points.rows, points.lefts, points.rights, points.count, 1);
  for (int16_t i = 0; i < points.count; ++i) {
    if (points.lefts[i] < 0) points.lefts[i] = 0;
    if (points.rights[i] >= W) points.rights[i] = int16_t(W - 1);
  }
  if (points.count == 1) {
    fillSpan(target, colour, points.rows[0], points.lefts[0], points.rights[0]);
    return;
  }
  for (int16_t i = 0; i + 1 < points.count; ++i) {
    fillSegment(target, colour, points.rows[i], points.lefts[i], points.rights[i],
                points.rows[i + 1], points.lefts[i + 1], points.rights[i + 1]);
  }
  // The bottom row is not filled, except when it is the target's last row.
  const int16_t last = int16_t(points.count - 1);
  if (points.rows[last] == H - 1) {
    fillSpan(target, colour, points.rows[last], points.lefts[last], points.rights[last]);
  }
}

void fillTrapezoid(Process& p, int16_t colour, int16_t topRow, int16_t topLeftCol,
                   int16_t topRightCol, int16_t bottomRow, int16_t bottomLeftCol,
                   int16_t bottomRightCol, FarPtr target) {
  fillQuad(shapeSurface(p, target), uint8_t(colour), topRow, topLeftCol, topRightCol, bottomRow,
           bottomLeftCol, bottomRightCol);
  // Rows times the mean width, as the fill goes row by row.
  const int32_t rows = std::abs(int32_t{bottomRow} - topRow) + 1;
  const int32_t width = (std::abs(int32_t{topRightCol} - topLeftCol) +
                         std::abs(int32_t{bottomRightCol} - bottomLeftCol)) /
                            2 +
                        1;
  p.pc.spend(platform::cost::drawing(uint64_t(rows) * uint64_t(width)));
}

void fillRect(Process& p, int16_t colour, int16_t rows, int16_t cols, FarPtr target, int16_t row,
              int16_t col) {
  if (rows <= 0 || cols <= 0) return;
  const int32_t right = int32_t{col} + cols - 1;
  fillQuad(shapeSurface(p, target), uint8_t(colour), row, col, right, int32_t{row} + rows, col,
           right);
  p.pc.spend(platform::cost::drawing(uint64_t(rows) * uint64_t(cols)));
}

}  // namespace kit
