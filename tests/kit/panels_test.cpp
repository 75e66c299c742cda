// Panels: the darkening, the frame from the tile, the reveal and its timing, the shadow.
#include "kit/panels.h"

#include <set>
#include <utility>
#include <vector>

#include "data/frame_tile.h"
#include "tests/kit/program_fixture.h"

namespace kit_test {
namespace {

using namespace kit;

using PanelTest = ProgramTest;

uint8_t tile(int r, int c) {
  return data::frameTile[size_t(4 + r * 12 + c)];
}

// The panel's pixel (r, c) worked out from the tile: colour 106, then the side pieces (the
// tile's top-right quarter), the top and bottom pieces (its bottom-left quarter) and the four
// corners (its top-left quarter), each centred on its edge, later ones on top.
uint8_t expectedPanelPixel(int rows, int cols, int r, int c) {
  uint8_t v = 106;
  if (c < 3) v = tile(r % 6, 6 + c + 3);
  if (c >= cols - 3) v = tile(r % 6, 6 + c - (cols - 3));
  if (r < 3) v = tile(6 + r + 3, c % 6);
  if (r >= rows - 3) v = tile(6 + r - (rows - 3), c % 6);
  const int cr = r < 3 ? r + 3 : r >= rows - 3 ? r - (rows - 3) : -1;
  const int cc = c < 3 ? c + 3 : c >= cols - 3 ? c - (cols - 3) : -1;
  if (cr >= 0 && cc >= 0) v = tile(cr, cc);
  return v;
}

TEST_F(PanelTest, DarkenPixelStaysInItsRamp) {
  const std::vector<std::pair<uint8_t, uint8_t>> cases = {{13, 11},   {10, 8},   {9, 8},     {8, 8},
                                                          {247, 245}, {7, 7},    {248, 248}, {0, 0},
                                                          {106, 104}, {111, 109}};
  for (auto [before, after] : cases) {
    putPixel(p(), before, kScreen, 5, 5);
    darkenPixel(p(), kScreen, 5, 5);
    EXPECT_EQ(screen(5, 5), after) << int(before);
  }
  fillScreen(13);
  for (auto [r, c] :
       std::vector<std::pair<int16_t, int16_t>>{{-1, 0}, {200, 0}, {0, 320}, {0, -1}}) {
    darkenPixel(p(), kScreen, r, c);
  }
  EXPECT_EQ(changed(13), 0);
}

TEST_F(PanelTest, FrameRevealTimingAndShadowOfTheMainMenuPanel) {
  fillScreen(15);  // the brightest shade of ramp 1: darkened once it is 13, twice 11
  const uint16_t mark = p().allocationMark;
  const uint64_t before = t.m.now();
  openPanel(p(), 113, 157, 20, 20);
  const uint64_t elapsed = t.m.now() - before;
  // 77 steps (the larger of 55 and 77) with a pause of 300 / 77 = 3 ms each, of 1193 counts,
  // and the drawing at the reference PC's cost: about 80 ms for the pieces, panel and shadow.
  constexpr uint64_t kPauses = 77 * 3 * 1193;
  EXPECT_GE(elapsed, kPauses + machine::countsFromMillis(50));
  EXPECT_LT(elapsed, kPauses + machine::countsFromMillis(120));
  EXPECT_EQ(p().allocationMark, mark);

  for (int r = 0; r < 113; ++r) {
    for (int c = 0; c < 157; ++c) {
      ASSERT_EQ(screen(20 + r, 20 + c), expectedPanelPixel(113, 157, r, c)) << r << "," << c;
    }
  }
  std::set<std::pair<int, int>> band;
  for (int k = 1; k <= 5; ++k) {
    for (int i = 0; i < 113; ++i) band.insert({20 + i + k, 20 + 156 + k});
    for (int j = 0; j <= 155; ++j) band.insert({20 + 112 + k, 20 + j + k});
  }
  int lowest = 0, rightmost = 0;
  for (int r = 0; r < 200; ++r) {
    for (int c = 0; c < 320; ++c) {
      if (r >= 20 && r < 133 && c >= 20 && c < 177) continue;  // the panel
      const bool inBand = band.count({r, c}) != 0;
      ASSERT_EQ(screen(r, c), inBand ? 13 : 15) << r << "," << c;
      if (inBand) {
        lowest = std::max(lowest, r);
        rightmost = std::max(rightmost, c);
      }
    }
  }
  EXPECT_EQ(lowest, 137);
  EXPECT_EQ(rightmost, 181);
}

TEST_F(PanelTest, FrameOfOtherSizes) {
  // Rows and columns that are not multiples of 6 cut the last edge pieces at the panel's end.
  struct Size {
    int16_t rows, cols, row, col;
  };
  for (const Size s : {Size{30, 140, 3, 90}, Size{34, 220, 80, 50}, Size{52, 277, 110, 37},
                       Size{192, 38, 4, 187}, Size{7, 7, 0, 0}}) {
    fillScreen(0);
    openPanel(p(), s.rows, s.cols, s.row, s.col);
    for (int r = 0; r < s.rows; ++r) {
      for (int c = 0; c < s.cols; ++c) {
        ASSERT_EQ(screen(s.row + r, s.col + c), expectedPanelPixel(s.rows, s.cols, r, c))
            << s.rows << "x" << s.cols << " at " << r << "," << c;
      }
    }
  }
}

TEST_F(PanelTest, ShadowOffTheScreenIsCut) {
  fillScreen(15);
  openPanel(p(), 30, 60, 168, 258);  // shadow band runs past row 199 and column 319
  EXPECT_EQ(screen(199, 319), 13);
  EXPECT_EQ(screen(199, 260), 13);
  EXPECT_EQ(screen(170, 319), 13);
}

TEST_F(PanelTest, RevealGrowsFromTheCentreAndHonoursTheMode) {
  // A 9 x 12 picture of values 1..: transparent mode leaves the zero pixels alone.
  const FarPtr image = allocImage(p(), 9, 12);
  for (int16_t r = 0; r < 9; ++r) {
    for (int16_t c = 0; c < 12; ++c) putPixel(p(), (r + c) % 4 == 0 ? 0 : 30 + r, image, r, c);
  }
  fillScreen(7);
  revealImage(p(), image, 50, 60, transparent);
  for (int16_t r = 0; r < 9; ++r) {
    for (int16_t c = 0; c < 12; ++c) {
      const uint8_t v = getPixel(p(), image, r, c);
      ASSERT_EQ(screen(50 + r, 60 + c), v == 0 ? 7 : v) << r << "," << c;
    }
  }
  EXPECT_EQ(changed(7), 9 * 12 - 27);
  revealImage(p(), image, 50, 60, 5);  // any value but 0 is opaque
  for (int16_t r = 0; r < 9; ++r) {
    for (int16_t c = 0; c < 12; ++c) ASSERT_EQ(screen(50 + r, 60 + c), getPixel(p(), image, r, c));
  }
}

TEST_F(PanelTest, TinyImagesAppearAtOnceWithoutAPause) {
  // Below 4 x 4 there are no steps: the image is copied whole and nothing is read outside it.
  struct Size {
    int16_t rows, cols;
  };
  for (const Size s : {Size{1, 1}, Size{2, 3}, Size{3, 3}, Size{3, 2}}) {
    const uint16_t mark = p().allocationMark;
    const FarPtr image = allocImage(p(), s.rows, s.cols);
    fillImage(p(), image, 44);
    fillScreen(0);
    const uint64_t before = t.m.now();
    revealImage(p(), image, 10, 10, opaque);
    EXPECT_LT(t.m.now() - before, 1193u);
    EXPECT_EQ(changed(0), s.rows * s.cols);
    EXPECT_EQ(screen(10 + s.rows - 1, 10 + s.cols - 1), 44);
    releaseImagesFrom(p(), image);
    EXPECT_EQ(p().allocationMark, mark);
  }
  // One row or column grows along the other side only, still inside the image.
  for (const Size s : {Size{1, 40}, Size{40, 1}}) {
    const FarPtr image = allocImage(p(), s.rows, s.cols);
    fillImage(p(), image, 44);
    fillScreen(0);
    revealImage(p(), image, 10, 10, opaque);
    EXPECT_EQ(changed(0), s.rows * s.cols);
  }
}

TEST_F(PanelTest, RevealPartlyOffTheScreenIsClipped) {
  const FarPtr image = allocImage(p(), 40, 40);
  fillImage(p(), image, 44);
  fillScreen(0);
  revealImage(p(), image, 180, 300, opaque);  // 20 rows x 20 columns of it are on the Screen
  EXPECT_EQ(changed(0), 20 * 20);
  revealImage(p(), image, -30, -30, opaque);
  EXPECT_EQ(changed(0), 20 * 20 + 10 * 10);
}

}  // namespace
}  // namespace kit_test
