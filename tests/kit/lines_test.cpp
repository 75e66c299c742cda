// Lines, trapezoids, rectangles and shading, pixel by pixel.
#include "kit/lines.h"

#include <algorithm>

#include "kit/shapes.h"
#include "tests/kit/kit_fixture.h"

namespace kit_test {
namespace {

using namespace kit;
using Art = std::vector<std::string>;

using LineTest = KitTest;

TEST_F(LineTest, ShallowLineRunsTwoThreeTwoThree) {
  const FarPtr target = image(4, 12);
  drawLine(p(), 1, 0, 0, 3, 9, target);
  EXPECT_EQ(art(target), (Art{"11..........",  //
                              "..111.......",  //
                              ".....11.....",  //
                              ".......111.."}));
  // The same line given from its other end.
  const FarPtr reversed = image(4, 12);
  drawLine(p(), 1, 3, 9, 0, 0, reversed);
  EXPECT_EQ(art(reversed), art(target));
}

TEST_F(LineTest, LinesOfEveryDirection) {
  const struct {
    int16_t r1, c1, r2, c2;
    Art expected;
  } cases[] = {
      {2, 2, 2, 2, {".....", ".....", "..1..", ".....", "....."}},
      {1, 4, 1, 0, {".....", "11111", ".....", ".....", "....."}},
      {4, 3, 0, 3, {"...1.", "...1.", "...1.", "...1.", "...1."}},
      {0, 0, 4, 4, {"1....", ".1...", "..1..", "...1.", "....1"}},
      {0, 4, 4, 0, {"....1", "...1.", "..1..", ".1...", "1...."}},
      // Steep, traced from the lower left end up with step 154.
      {0, 3, 4, 1, {"...1.", "..1..", "..1..", ".1...", ".1..."}},
      // Shallow, traced from (1, 0) up with step 640: runs of 2 and 3.
      {1, 0, 0, 4, {"..111", "11...", ".....", ".....", "....."}},
  };
  for (const auto& c : cases) {
    const FarPtr target = image(5, 5);
    drawLine(p(), 1, c.r1, c.c1, c.r2, c.c2, target);
    EXPECT_EQ(art(target), c.expected) << c.r1 << "," << c.c1 << " to " << c.r2 << "," << c.c2;
  }
}

TEST_F(LineTest, SteepTraceCanEndOneColumnBeyondItsEndPoint) {
  // 33 rows, 2 columns: step mulDiv(2, 256, 33) = 16, so the trace moves one column every 16
  // rows and reaches column 2 on the last row, beside the end point (32, 1).
  const auto expected = [](int cols) {
    Art rows;
    for (int r = 0; r < 33; ++r) {
      std::string line(size_t(cols), '.');
      line[size_t(r / 16 == 0 ? 0 : 1)] = '1';
      if (r == 32 && cols > 2) line[2] = '1';
      rows.push_back(line);
    }
    return rows;
  };
  const FarPtr target = image(33, 4);
  drawLine(p(), 1, 0, 0, 32, 1, target);
  EXPECT_EQ(art(target), expected(4));
  // With the end point on the last column, the pixel beyond lies outside and is not drawn (it
  // would land on the next row's first pixel).
  const FarPtr narrow = image(34, 2);
  drawLine(p(), 1, 0, 0, 32, 1, narrow);
  Art narrowRows = expected(2);
  narrowRows.push_back("..");
  EXPECT_EQ(art(narrow), narrowRows);
}

// A view into a wider picture: rows lie a stride apart, not a width, and nothing beside the
// view is touched.
TEST(LineInView, StepsRowsByTheStride) {
  const struct {
    int32_t r1, c1, r2, c2;
    Art expected;
  } cases[] = {
      {0, 1, 3, 1, {"##.1.##", "##.1.##", "##.1.##", "##.1.##"}},  // vertical
      {0, 0, 3, 2, {"##1..##", "##1..##", "##.1.##", "##..1##"}},  // steep, step 192
      {3, 0, 0, 2, {"##..1##", "##.1.##", "##1..##", "##1..##"}},  // traced from below
      {0, 0, 1, 2, {"##1..##", "##.11##", "##...##", "##...##"}},  // shallow, step 384
  };
  for (const auto& c : cases) {
    // Four rows of seven, the view the three columns from the third.
    std::vector<uint8_t> picture(4 * 7, '.');
    for (size_t r = 0; r < 4; ++r) {
      for (size_t col : {0, 1, 5, 6}) picture[r * 7 + col] = '#';
    }
    const Surface view = Surface(picture.data(), 4, 7).view(0, 2, 4, 3);
    traceLine(view, '1', c.r1, c.c1, c.r2, c.c2);
    Art got;
    for (size_t r = 0; r < 4; ++r)
      got.emplace_back(picture.begin() + long(r * 7), picture.begin() + long(r * 7 + 7));
    EXPECT_EQ(got, c.expected) << c.r1 << "," << c.c1 << " to " << c.r2 << "," << c.c2;
  }
}

TEST_F(LineTest, ClippingMovesTheEndsAlongTheLine) {
  fillImage(p(), kScreen, 0);
  drawLine(p(), 7, 10, -10, 10, 330, kScreen);
  EXPECT_EQ(count(kScreen, 7), 320);
  EXPECT_EQ(art(kScreen, 9, 0, 3, 1), (Art{".", "7", "."}));
  EXPECT_EQ(getPixel(p(), kScreen, 10, 319), 7);

  // Through a corner: cut at row 0 (col 5) and at col 9 (row 4) of a 6 x 10 target.
  const FarPtr target = image(6, 10);
  drawLine(p(), 1, -5, 0, 5, 10, target);
  EXPECT_EQ(art(target), (Art{".....1....", "......1...", ".......1..", "........1.", ".........1",
                              ".........."}));
}

TEST_F(LineTest, LinesWhollyOutsideDrawNothing) {
  const struct {
    int16_t r1, c1, r2, c2;
  } cases[] = {{-5, 0, -1, 10},
               {8, 0, 9, 5},
               {0, 10, 7, 12},
               {0, -1, 7, -9},
               {-32768, -32768, -32768, 32767},
               {32767, 0, 32767, 5},
               {-1, 0, -1, 9},
               {0, 10, 0, 10}};
  for (const auto& c : cases) {
    const FarPtr target = image(8, 10);
    drawLine(p(), 1, c.r1, c.c1, c.r2, c.c2, target);
    EXPECT_EQ(count(target, 0), 80) << c.r1 << "," << c.c1 << " to " << c.r2 << "," << c.c2;
  }
}

TEST_F(LineTest, FarEndPointsAreClippedOnTheTrueLine) {
  // The ends are 65535 columns apart: in 16 bits their difference would wrap.
  fillImage(p(), kScreen, 0);
  drawLine(p(), 2, 100, -32768, 100, 32767, kScreen);
  EXPECT_EQ(count(kScreen, 2), 320);
  fillImage(p(), kScreen, 0);
  drawLine(p(), 2, -32768, -32768, 32767, 32767, kScreen);  // the diagonal through (0, 0)
  for (int16_t i = 0; i < 200; ++i) EXPECT_EQ(getPixel(p(), kScreen, i, i), 2) << i;
  EXPECT_EQ(count(kScreen, 2), 200);
}

using FillTest = KitTest;

TEST_F(FillTest, RectangleCoversItsRowsAndColumns) {
  const FarPtr target = image(12, 12);
  fillRect(p(), 3, 10, 10, target, 0, 0);
  EXPECT_EQ(count(target, 3), 100);
  EXPECT_EQ(getPixel(p(), target, 9, 9), 3);
  EXPECT_EQ(getPixel(p(), target, 10, 0), 0);
  EXPECT_EQ(getPixel(p(), target, 0, 10), 0);

  fillImage(p(), target, 0);
  fillRect(p(), 3, 2, 10, target, 1, -5);
  EXPECT_EQ(art(target, 0, 0, 4, 7), (Art{".......", "33333..", "33333..", "......."}));
}

TEST_F(FillTest, RectangleEndingOnTheRowBeforeTheLastFillsTheLastRowToo) {
  const struct {
    int16_t rows;
    int firstRow, lastRow;
  } cases[] = {{40, 160, 199}, {39, 160, 199}, {38, 160, 197}, {100, 160, 199}, {1, 160, 160}};
  for (const auto& c : cases) {
    fillImage(p(), kScreen, 0);
    fillRect(p(), 5, c.rows, 320, kScreen, 160, 0);
    EXPECT_EQ(count(kScreen, 5), (c.lastRow - c.firstRow + 1) * 320) << c.rows;
    EXPECT_EQ(getPixel(p(), kScreen, int16_t(c.lastRow), 0), 5) << c.rows;
    EXPECT_EQ(getPixel(p(), kScreen, int16_t(c.firstRow - 1), 0), 0) << c.rows;
  }
}

TEST_F(FillTest, EmptyOrOutsideRectanglesDrawNothing) {
  const struct {
    int16_t rows, cols, row, col;
  } cases[] = {{0, 5, 0, 0},          {5, 0, 0, 0},  {-3, 5, 0, 0}, {5, 5, 8, 0},
               {5, 5, 0, 8},          {5, 5, -6, 0}, {5, 5, 0, -5}, {32767, 32767, 32767, 0},
               {5, 5, -32768, -32768}};
  for (const auto& c : cases) {
    const FarPtr target = image(8, 8);
    fillRect(p(), 1, c.rows, c.cols, target, c.row, c.col);
    EXPECT_EQ(count(target, 0), 64) << c.rows << "x" << c.cols << " at " << c.row << "," << c.col;
  }
  // Ending right above the target, its bottom row 0 is the one break point left after the
  // cut at row 0, and a single break point's row is filled.
  const FarPtr above = image(8, 8);
  fillRect(p(), 1, 5, 5, above, -5, 0);
  EXPECT_EQ(art(above, 0, 0, 2, 8), (Art{"11111...", "........"}));
  // The largest rectangle covers everything, whatever the 16-bit sums would do.
  const FarPtr target = image(8, 8);
  fillRect(p(), 1, 32767, 32767, target, -100, -100);
  EXPECT_EQ(count(target, 1), 64);
}

TEST_F(FillTest, SlantedSidesStepByTruncatedAccumulators) {
  // Left side from col 0 to col 4 over 4 rows (step 256), right side fixed at col 5; the
  // bottom row is not filled.
  const FarPtr target = image(6, 8);
  fillTrapezoid(p(), 1, 0, 0, 5, 4, 4, 5, target);
  EXPECT_EQ(art(target),
            (Art{"111111..", ".11111..", "..1111..", "...111..", "........", "........"}));
  // Left side from col 2 towards col 0 over 3 rows: step -171, whole parts taken towards zero,
  // so the side moves only after the second row.
  const FarPtr other = image(5, 6);
  fillTrapezoid(p(), 1, 0, 2, 3, 3, 0, 3, other);
  EXPECT_EQ(art(other), (Art{"..11..", "..11..", ".111..", "......", "......"}));
}

TEST_F(FillTest, SingleRowTrapezoidIsALine) {
  const FarPtr target = image(3, 10);
  fillTrapezoid(p(), 1, 1, 3, 5, 1, 1, 7, target);
  EXPECT_EQ(art(target), (Art{"..........", ".1111111..", ".........."}));
}

TEST_F(FillTest, TrapezoidCrossingTheLeftBorderIsCutThere) {
  // Left side from (0, -4) to (4, 4) crosses column 0 at row 2; the right side is col 6.
  const FarPtr target = image(6, 8);
  fillTrapezoid(p(), 1, 0, -4, 6, 4, 4, 6, target);
  EXPECT_EQ(art(target),
            (Art{"1111111.", "1111111.", "1111111.", "..11111.", "........", "........"}));
  // On a target whose last row is the bottom row, that row is filled too.
  const FarPtr lower = image(5, 8);
  fillTrapezoid(p(), 1, 0, -4, 6, 4, 4, 6, lower);
  EXPECT_EQ(art(lower, 3, 0, 2, 8), (Art{"..11111.", "....111."}));
}

TEST_F(FillTest, ParallelogramLeavingThroughBothBordersKeepsItsWidth) {
  // A band 4 columns wide sloping one column a row across a 6-column target: every filled row
  // holds the band's part that is inside.
  const FarPtr target = image(12, 6);
  fillTrapezoid(p(), 1, 0, -4, -1, 12, 8, 11, target);
  // The row where the left side reaches the last column is the bottom break point, not filled.
  EXPECT_EQ(art(target), (Art{"......", "1.....", "11....", "111...", "1111..", ".1111.", "..1111",
                              "...111", "....11", "......", "......", "......"}));
}

using ShadeTest = KitTest;

TEST_F(ShadeTest, LightMapMovesPixelsWithinTheirRamp) {
  const struct {
    uint8_t pixel, light, shaded;
  } cases[] = {{13, 4, 13}, {13, 12, 13}, {13, 8, 9},    {9, 8, 8},     {13, 7, 15},
               {22, 7, 23}, {13, 1, 10},  {16, 3, 16},   {255, 7, 255}, {248, 8, 248},
               {0, 7, 0},   {13, 0, 13},  {100, 5, 101}, {100, 2, 98}};
  for (const auto& c : cases) {
    const FarPtr target = image(1, 1, c.pixel);
    const FarPtr light = image(1, 1, c.light);
    shadeImage(p(), target, light);
    EXPECT_EQ(getPixel(p(), target, 0, 0), c.shaded) << int(c.pixel) << " lit " << int(c.light);
  }
}

// Every pixel value under every light value, 16 pixels at a time and one by one (a 15 x 15
// bead is 14 blocks of 16 and one pixel), against the rule: p + (m mod 8) - 4 within p's ramp.
TEST_F(ShadeTest, EveryPixelUnderEveryLightFollowsTheRule) {
  const FarPtr target = image(15, 15), light = image(15, 15);
  for (int m = 0; m < 256; ++m) {
    for (int first = 0; first < 256; first += 225) {
      uint8_t* px = pixelsOf(p(), target);
      for (int i = 0; i < 225; ++i) px[i] = uint8_t((first + i) % 256);
      fillImage(p(), light, int16_t(m));
      shadeImage(p(), target, light);
      for (int i = 0; i < 225; ++i) {
        const int v = (first + i) % 256, base = v / 8 * 8;
        const int expected = v == 0 || m == 0 ? v : std::clamp(v + m % 8 - 4, base, base + 7);
        ASSERT_EQ(px[i], expected) << v << " lit " << m;
      }
    }
  }
}

TEST_F(ShadeTest, OnlyTheCommonRowsAndColumnsAreShaded) {
  const FarPtr target = image(3, 4, 12);
  const FarPtr light = image(2, 6, 7);
  shadeImage(p(), target, light);
  EXPECT_EQ(art(target), (Art{"ffff", "ffff", "cccc"}));
}

}  // namespace
}  // namespace kit_test
