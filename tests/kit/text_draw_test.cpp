// Measuring and drawing texts in the current font.
#include <string>
#include <vector>

#include "kit/text.h"
#include "machine/power.h"
#include "tests/kit/program_fixture.h"

namespace kit_test {
namespace {

using namespace kit;

using TextTest = ProgramTest;

// The kit names no large font of its own: a program that chose none is stopped, not handed
// another program's.
TEST(TextFont, TheLargeFontUnchosenStopsTheProgram) {
  test::TestProgram<kit::Program> t;
  EXPECT_THROW(selectLargeFont(t.p()), machine::MachineFault);
}

TEST_F(TextTest, WidthsCountGlyphsBlanksAndCodesWithoutGlyphs) {
  selectLargeFont(p());
  struct Case {
    std::string text;
    int width;
  };
  // Taken after the font was selected, since the expected sums below must use the same font as
  // width().
  const int a = glyphCols('A'), b = glyphCols('B');
  // Blanks at the end count nothing, while a leading or inner blank counts 6 columns. Codes FAh
  // and 0 count like a blank. The FAh literal is split because the A would otherwise be read as a
  // further hex digit, and the text with the 0 byte needs its explicit length.
  const std::vector<Case> cases = {
      {"Yes", 34},
      {"Yes  ", 34},
      {"   ", 0},
      {"", 0},
      {"A B", a + 6 + b},
      {" A", 6 + a},
      {"\x81", 1},  // Б: the placeholder
      {"\xFA"
       "A",
       6 + a},
      {std::string("\0A", 2), 6 + a},
  };
  for (const Case& c : cases) EXPECT_EQ(width(c.text), c.width) << '"' << c.text << '"';
  selectSmallFont(p());
  EXPECT_EQ(width("A B"), glyphCols('A') + 6 + glyphCols('B'));
  EXPECT_EQ(width("  "), 0);
}

TEST_F(TextTest, EachProgramPlacesAFontOnceOnFirstSelection) {
  selectSmallFont(p());
  const FarPtr small = p().currentFont;
  // Taken with only the small font placed. The first selection of the large one must raise it, and
  // selecting either again must find the pointer kept in placed and leave the figure alone.
  const uint32_t used = p().dataUsed;
  selectLargeFont(p());
  EXPECT_NE(p().currentFont, small);
  selectSmallFont(p());
  selectLargeFont(p());
  EXPECT_EQ(p().currentFont, p().placed.largeFont);
  EXPECT_EQ(p().placed.smallFont, small);
  EXPECT_GT(p().dataUsed, used);
  const uint32_t afterBoth = p().dataUsed;
  selectSmallFont(p());
  EXPECT_EQ(p().dataUsed, afterBoth);
}

TEST_F(TextTest, GlyphsAreRecolouredAndCopiedTransparent) {
  selectLargeFont(p());
  fillScreen(50);
  const FarPtr glyph = glyphOf(p(), 'W');
  const int rows = imageRows(p(), glyph), cols = imageCols(p(), glyph);
  // The pixels start 4 bytes into the image and run row by row, so pixel (r, c) is px[r * cols +
  // c].
  const uint8_t* px = memory().at(glyph.plus(4));
  uint8_t slots[16];
  for (int i = 0; i < 16; ++i) slots[i] = uint8_t(100 + i);
  slots[0] = 0;
  slots[1] = 0;  // a slot mapped to 0 leaves the background visible too
  drawText(p(), "W", 1, kScreen, 40, 60, slots);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const uint8_t v = px[r * cols + c];
      // A glyph value of 5 goes through slot 5 and appears as 105. Values 0 and 1 both map to 0
      // here and leave the 50 of the background.
      const uint8_t want = v <= 1 ? 50 : uint8_t(100 + v);
      ASSERT_EQ(screen(40 + r, 60 + c), want) << r << "," << c;
    }
  }
  // Comparing the count over the screen with the glyph's values above 1 shows that nothing was
  // drawn outside the glyph's cell, which the loop above does not look at.
  EXPECT_EQ(changed(50), [&] {
    int n = 0;
    for (int i = 0; i < rows * cols; ++i) n += px[i] > 1;
    return n;
  }());
  // Without a slot table the glyph's own values are drawn.
  drawText(p(), "W", 1, kScreen, 100, 60, nullptr);
  // Only value 0 is transparent now. Value 1, hidden by the table above, is drawn as 1.
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const uint8_t v = px[r * cols + c];
      ASSERT_EQ(screen(100 + r, 60 + c), v == 0 ? 50 : v) << r << "," << c;
    }
  }
}

TEST_F(TextTest, SlotZeroMappedPaintsEachCharactersWholeCell) {
  selectLargeFont(p());
  uint8_t slots[16];
  for (int i = 0; i < 16; ++i) slots[i] = 200;
  // A slot 0 that is not 0 makes the glyph's background opaque, so each pixel of a cell is either
  // 106 or 200.
  slots[0] = 106;
  drawText(p(), "Ab", 2, kScreen, 10, 20, slots);
  const int aRows = glyphRows('A'), aCols = glyphCols('A');
  const int bRows = glyphRows('b'), bCols = glyphCols('b');
  int cells = 0;
  for (int r = 0; r < 30; ++r) {
    for (int c = 0; c < 60; ++c) {
      const bool inA = r < aRows && c < aCols;
      // The second cell begins in the column where the first one ends, with no gap between them.
      const bool inB = r < bRows && c >= aCols && c < aCols + bCols;
      const uint8_t v = screen(10 + r, 20 + c);
      if (inA || inB) {
        EXPECT_TRUE(v == 106 || v == 200) << r << "," << c;
        ++cells;
      } else {
        EXPECT_EQ(v, 0) << r << "," << c;
      }
    }
  }
  // Cells are counted only inside the 30 x 60 window, so this sum also proves that both glyphs fit
  // into it and were checked whole.
  EXPECT_EQ(cells, aRows * aCols + bRows * bCols);
}

TEST_F(TextTest, PlaceholderGlyphDrawsOnePixelOfSlotTwoAndAdvancesOne) {
  selectLargeFont(p());
  uint8_t slots[16] = {0, 11, 22, 33, 44, 55, 66, 77, 88, 99, 111, 122, 133, 144, 155, 166};
  drawText(p(), "\x81", 1, kScreen, 50, 50, slots);
  EXPECT_EQ(screen(50, 50), 22);
  EXPECT_EQ(changed(0), 1);
  // The next character starts one column further on.
  fillScreen(0);
  drawText(p(),
           "\x81"
           "A",
           2, kScreen, 50, 50, slots);
  const std::vector<uint8_t> withPlaceholder(memory().at(kScreen), memory().at(kScreen) + 64000);
  fillScreen(0);
  // The reference picture is put together by hand: the A one column further right, and the
  // placeholder's single pixel in the colour of slot 2.
  drawText(p(), "A", 1, kScreen, 50, 51, slots);
  putPixel(p(), 22, kScreen, 50, 50);
  EXPECT_TRUE(std::equal(withPlaceholder.begin(), withPlaceholder.end(), memory().at(kScreen)));
}

TEST_F(TextTest, TextRunningOffTheRightEdgeIsCut) {
  selectLargeFont(p());
  const char* text = "WWWWWW";  // 18 columns each: only the first reaches the Screen
  // This image is the uncut reference: six glyphs from column 310 end at 310 + 6 * 18 = 418,
  // within its 420 columns. On the screen only columns 310 to 319 remain, the first 10 of the
  // first W.
  const FarPtr wide = allocImage(p(), 30, 420);
  fillImage(p(), wide, 0);
  FlatSlots flat(9);
  drawString(p(), text, wide, 5, 310, flat.slots);
  drawString(p(), text, kScreen, 5, 310, flat.slots);
  int drawn = 0;
  for (int r = 0; r < 200; ++r) {
    for (int c = 0; c < 320; ++c) {
      const uint8_t want = r < 30 && c >= 310 ? getPixel(p(), wide, int16_t(r), int16_t(c)) : 0;
      ASSERT_EQ(screen(r, c), want) << r << "," << c;
      drawn += want != 0;
    }
  }
  // Without this, two empty pictures would pass the comparison.
  EXPECT_GT(drawn, 20);
}

TEST_F(TextTest, CentredTextStartsHalfItsWidthLeftOfTheCentre) {
  selectLargeFont(p());
  FlatSlots flat(7);
  drawStringCentred(p(), "Yes", kScreen, 20, 160, flat.slots);  // 34 wide: starts at 143
  const std::vector<uint8_t> centred(memory().at(kScreen), memory().at(kScreen) + 64000);
  fillScreen(0);
  drawText(p(), "Yes", 3, kScreen, 20, 143, flat.slots);
  EXPECT_TRUE(std::equal(centred.begin(), centred.end(), memory().at(kScreen)));
  // Guards against a blank screen matching another blank screen.
  EXPECT_NE(changed(0), 0);
  // Trailing blanks do not move it; an odd width rounds the half down.
  fillScreen(0);
  // All five characters are passed, but the width is still 34, so the start column stays 143.
  drawTextCentred(p(), "Yes  ", 5, kScreen, 20, 160, flat.slots);
  EXPECT_TRUE(std::equal(centred.begin(), centred.end(), memory().at(kScreen)));
  fillScreen(0);
  const int16_t w = width("Yes!");
  drawTextCentred(p(), "Yes!", 4, kScreen, 20, 160, flat.slots);
  const std::vector<uint8_t> odd(memory().at(kScreen), memory().at(kScreen) + 64000);
  fillScreen(0);
  // The integer division drops the half: a width of 37 would start at 160 - 18 = 142.
  drawText(p(), "Yes!", 4, kScreen, 20, int16_t(160 - w / 2), flat.slots);
  EXPECT_TRUE(std::equal(odd.begin(), odd.end(), memory().at(kScreen)));
}

TEST_F(TextTest, DrawingCostsNoMemory) {
  selectSmallFont(p());
  // Anything allocated while drawing and not given back would move this mark.
  const uint16_t mark = p().allocationMark;
  drawString(p(), "Version 1.0", kScreen, 0, 0, nullptr);
  EXPECT_EQ(p().allocationMark, mark);
}

}  // namespace
}  // namespace kit_test
