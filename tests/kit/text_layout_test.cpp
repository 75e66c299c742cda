// Layouts of the programs that rest on glyph widths: the font must keep them working.
#include "kit/text.h"
#include "tests/kit/program_fixture.h"

namespace kit_test {
namespace {

using namespace kit;

using TextLayoutTest = ProgramTest;

TEST_F(TextLayoutTest, DelayDigitFallsIntoTheThreeBlanks) {
  selectLargeFont(p());
  // "(delay-   min)" centred on column 98, the digit drawn alone at column 106.
  const int start = 98 - width("(delay-   min)") / 2;
  const int blanksFrom = start + width("(delay-"), blanksTo = blanksFrom + 18;
  for (char digit = '1'; digit <= '9'; ++digit) {
    EXPECT_GE(106, blanksFrom) << digit;
    EXPECT_LE(106 + glyphCols(uint8_t(digit)), blanksTo) << digit;
  }
  // The main panel's status line is cleared with 150 columns from column 23.
  EXPECT_GE(start, 23);
  EXPECT_LE(start + width("(delay-   min)"), 23 + 150);
}

TEST_F(TextLayoutTest, InstallerDriveLetterFitsItsBlankAndItsClearing) {
  p().largeFontBlock = data::installLargeFontBlock();
  selectLargeFont(p());
  // "drive    : ?" centred on 160; the letter at column 173, cleared with 15 columns there.
  const int start = 160 - width("drive    : ?") / 2;
  const int colon = start + width("drive") + 4 * 6;
  EXPECT_LE(start + width("drive"), 173);
  EXPECT_GE(colon, 173 + 15);  // the clearing keeps the colon whole
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    EXPECT_LE(glyphCols(uint8_t(letter)), 20) << letter;
}

TEST_F(TextLayoutTest, DemoNoticeLinesFitTheirPanels) {
  selectSmallFont(p());
  // 140-column panels centred on 160, with a 3-column frame each side.
  for (const char* line :
       {"THIS IS NOT A SCREENSAVER,", "THIS IS A DEMONSTRATION ONLY.", "FOR LOOKING THE VORNA",
        "USE SETVORNA.EXE.", "PRESS ANY KEY TO EXIT."}) {
    EXPECT_LE(width(line), 140 - 2 * 3 - 4) << line;
  }
}

}  // namespace
}  // namespace kit_test
