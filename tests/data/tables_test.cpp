// The constant tables: the shared palette, the sine table and the dissolve order.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "data/dissolve.h"
#include "data/logo.h"
#include "data/palette.h"
#include "data/sine.h"

namespace {

// Sum of an entry's red, green and blue, 0 to 189 for six-bit components; good enough to order the
// shades of one ramp.
int brightness(int entry) {
  return data::defaultPalette[entry * 3] + data::defaultPalette[entry * 3 + 1] +
         data::defaultPalette[entry * 3 + 2];
}

TEST(DefaultPalette, HoldsSixBitComponents) {
  for (uint8_t v : data::defaultPalette) EXPECT_LE(v, 63);
}

TEST(DefaultPalette, EveryRampRunsFromDarkToLight) {
  // Ramps 1 to 30 are entries 8 to 247, eight shades each; the first and last eight entries of the
  // palette are left out. Each shade is compared with the one before it, 8 with 9 first, and equal
  // neighbours fail.
  for (int ramp = 1; ramp < 31; ++ramp) {
    for (int shade = 1; shade < 8; ++shade) {
      EXPECT_LT(brightness(ramp * 8 + shade - 1), brightness(ramp * 8 + shade))
          << "ramp " << ramp << " shade " << shade;
    }
  }
}

TEST(DefaultPalette, PlainColoursAndThePanelColourAreWhereTheProgramsExpectThem) {
  const struct {
    int entry;
    uint8_t r, g, b;
  } cases[] = {{0, 0, 0, 0},      {1, 63, 0, 0},    {7, 42, 0, 42},    {15, 63, 63, 63},
               {106, 20, 20, 28}, {200, 30, 6, 0},  {247, 62, 49, 58}, {248, 0, 0, 0},
               {251, 0, 0, 63},   {255, 63, 63, 63}};
  for (const auto& c : cases) {
    EXPECT_EQ(data::defaultPalette[c.entry * 3], c.r) << c.entry;
    EXPECT_EQ(data::defaultPalette[c.entry * 3 + 1], c.g) << c.entry;
    EXPECT_EQ(data::defaultPalette[c.entry * 3 + 2], c.b) << c.entry;
  }
}

TEST(SineTable, IsTheRoundedSineExceptAtTwoThirteenAndFourteenDegrees) {
  for (int a = 0; a <= 90; ++a) {
    // The table holds hundredths for whole degrees: 30 degrees gives 50.
    const int rounded = int(std::lround(100.0 * std::sin(a * M_PI / 180.0)));
    // Plain rounding would give 3, 22 and 24 here; the table holds one more each time, and the
    // test keeps it so.
    const int expected = a == 2 ? 4 : a == 13 ? 23 : a == 14 ? 25 : rounded;
    EXPECT_EQ(data::sineTable[a], expected) << a;
  }
}

TEST(DissolveOrder, CoversEveryPositionOfTheCellOnce) {
  bool seen[5][5] = {};
  for (const auto& offset : data::dissolveOrder) {
    // Stops the test before an offset outside the cell could index past seen.
    ASSERT_LT(offset.row, 5);
    ASSERT_LT(offset.col, 5);
    EXPECT_FALSE(seen[offset.row][offset.col]) << int(offset.row) << "," << int(offset.col);
    seen[offset.row][offset.col] = true;
  }
  // Any permutation would pass the loop above, so the first, thirteenth and last entries pin the
  // order itself.
  EXPECT_EQ(data::dissolveOrder.front().row, 1);
  EXPECT_EQ(data::dissolveOrder.front().col, 2);
  EXPECT_EQ(data::dissolveOrder[12].row, 2);
  EXPECT_EQ(data::dissolveOrder[12].col, 3);
  EXPECT_EQ(data::dissolveOrder.back().row, 4);
  EXPECT_EQ(data::dissolveOrder.back().col, 4);
}

TEST(Logo, IsATwentyByThirtyImageInItsOwnColours) {
  const auto& logo = data::logoImage;
  // Four bytes precede the pixels: rows, then columns, low byte first. Both must hold before at()
  // may be used, since it assumes rows of 30.
  ASSERT_EQ(logo[0] | (logo[1] << 8), 20);
  ASSERT_EQ(logo[2] | (logo[3] << 8), 30);
  // Pixels follow row by row: (2, 3) is byte 4 + 60 + 3 = 67, and (19, 29) is byte 603.
  const auto at = [&](int r, int c) { return logo[size_t(4 + r * 30 + c)]; };
  EXPECT_EQ(at(0, 0), 0);
  EXPECT_EQ(at(0, 29), 0);
  EXPECT_EQ(at(19, 0), 0);
  EXPECT_EQ(at(19, 29), 0);
  // Outlines in 73, the insides of the large letters in 1, and the colours of the diagonal
  // bands; nothing else.
  const std::set<int> allowed = {0,  1,   73,  27,  28,  29,  35,  36,
                                 92, 156, 157, 218, 219, 220, 221, 222};
  std::set<int> used;
  // Starts past the size bytes; a failure names the pixel as row * 30 + column, so 63 is row 2,
  // column 3.
  for (size_t i = 4; i < logo.size(); ++i) {
    EXPECT_EQ(allowed.count(logo[i]), 1u) << "pixel " << i - 4 << ": " << int(logo[i]);
    used.insert(logo[i]);
  }
  EXPECT_EQ(at(2, 3), 73) << "the V's outline";
  EXPECT_EQ(at(3, 4), 1) << "inside the V";
  EXPECT_EQ(at(6, 17), 1) << "inside the S";
  // 0, 1 and 73 are certain from the checks above, so six means at least three band colours.
  EXPECT_GE(used.size(), 6u) << "bands of several colours";
}

}  // namespace
