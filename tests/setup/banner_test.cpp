// The title screen in both forms: its steps as the waits show them, the stamps of the traced
// emblem, the pictures it ends with, and the keys that end it.
#include "setup/banner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "data/banner_art.h"
#include "data/emblem.h"
#include "data/fonts.h"
#include "data/palette.h"
#include "host/png.h"
#include "kit/arith.h"
#include "kit/image.h"
#include "kit/program.h"
#include "platform/services.h"
#include "tests/support/test_program.h"

namespace {

using setup::BannerForm;

// Waits are recorded as the microseconds in CX:DX, and their length is how the tests tell the
// steps apart: 2000 follows a stamp, 95536 (CX 1, DX 30000) a frame of the key wait.
constexpr uint32_t kStampWait = 2000;
constexpr uint32_t kFrameWait = 65536 + 30000;
constexpr uint8_t kSpriteCentre[3] = {15, 149, 45};  // pixel (2, 2) of each sparkle

using Screen = std::vector<uint8_t>;

// One stamp as the tracing steps place it.
struct Stamp {
  int16_t row, col;
  int sprite;
};

// The stamps the emblem table asks for, walked here from the table's own description.
std::vector<Stamp> expectedStamps() {
  // The table opens with a start point, then lists row, column pairs. A 0 where a row is due lifts
  // the pen and is followed by a new start; 0, 0 ends the table. So no point can lie on row 0, and
  // a new start must have a point after it, as that is read without another check.
  std::vector<Stamp> out;
  const auto& t = data::emblemPath;
  size_t i = 2;
  int16_t r0 = t[0], c0 = t[1];
  // The counter runs on across strokes, so a pen lift does not restart the sequence of sparkles.
  int counter = 0;
  while (!(t[i] == 0 && t[i + 1] == 0)) {
    if (t[i] == 0) {
      r0 = t[i + 1];
      c0 = t[i + 2];
      i += 3;
    }
    const int16_t r1 = t[i], c1 = t[i + 1];
    i += 2;
    // The longer axis sets the number of steps, so neighbouring stamps are at most one pixel apart
    // each way. Two equal points give 0 steps: the loop is skipped and mulDiv never divides by 0.
    const int16_t steps = int16_t(std::max(std::abs(r1 - r0), std::abs(c1 - c0)));
    for (int16_t s = 1; s <= steps; ++s) {
      counter = (counter + 1) % 9;
      // From (10, 20) to (14, 22) there are 4 steps; the second is at 2 + 10 - 6 = row 6, 1 + 20 +
      // 4 = column 25. A point on row 5 gives row -1, hence the signed type.
      out.push_back({int16_t(kit::mulDiv(s, int16_t(r1 - r0), steps) + r0 - 6),
                     int16_t(kit::mulDiv(s, int16_t(c1 - c0), steps) + c0 + 4), counter / 3});
    }
    r0 = r1;
    c0 = c1;
  }
  return out;
}

// A program in graphics mode whose BIOS waits return at once and are recorded; `onWait` sees
// the machine at each wait (the stamp or frame just drawn) and may press keys.
class BannerTest : public ::testing::Test {
 public:
  BannerTest() : t(0x1800) {
    p().largeFontBlock = data::largeFontBlock();  // as SETVORNA chooses it
    platform::setGraphicsMode(p());
    // Replaces the BIOS vector 15h. Function 86h is the wait; any other function returns with
    // nothing changed.
    t.m.setVector(0x15, t.m.placeCode({0xC800, 0x0086}, [this](machine::Machine& m) {
      machine::Regs& r = m.regs();
      if (r.ah() != 0x86) return;
      // Recorded before onWait is called, so count() inside a callback already includes the wait
      // in progress.
      waits.push_back((uint32_t{r.cx} << 16) | r.dx);
      // Carry clear is how the BIOS reports that the wait was carried out.
      r.setCarry(false);
      if (onWait) onWait(waits.back());
    }));
  }
  kit::Program& p() { return t.p(); }
  // A copy of all 320 x 200 bytes, so a picture kept from one wait is not altered by later
  // drawing.
  Screen screen() {
    const uint8_t* px = t.m.memory().at(kit::kScreen);
    return Screen(px, px + 64000);
  }
  void press(uint8_t scan) { t.m.keyboard().pressAndRelease(scan); }
  size_t count(uint32_t micros) const {
    return size_t(std::count(waits.begin(), waits.end(), micros));
  }

  test::TestProgram<kit::Program> t;
  std::vector<uint32_t> waits;
  std::function<void(uint32_t)> onWait;
};

// The pixels of a picture at (row, col) of a screen, as the Image holds them.
bool showsImage(const Screen& s, std::span<const uint8_t> image, int row, int col) {
  // An image starts with its rows and columns as two little-endian words; the pixels follow row by
  // row from byte 4.
  const int rows = image[0] | image[1] << 8, cols = image[2] | image[3] << 8;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (s[size_t((row + r) * 320 + col + c)] != image[size_t(4 + r * cols + c)]) return false;
    }
  }
  return true;
}

// Gives the index of the flag picture at row 22, column 117, or -1 if none matches there exactly.
// The answer is unambiguous only while all frames differ, which the FlagFrames test checks.
int frameShown(const Screen& s) {
  for (size_t f = 0; f < data::kFlagFrameCount; ++f) {
    if (showsImage(s, data::flagFrameImages[f], 22, 117)) return int(f);
  }
  return -1;
}

// Both rows are included: 190 to 199 covers ten rows.
int nonBlack(const Screen& s, int firstRow, int lastRow) {
  int n = 0;
  for (int i = firstRow * 320; i < (lastRow + 1) * 320; ++i) n += s[size_t(i)] != 0;
  return n;
}

host::RgbImage rgbOf(const Screen& s, int rows, int cols) {
  host::RgbImage image{cols, rows, {}};
  for (uint8_t v : s) {
    for (int k = 0; k < 3; ++k) {
      const int six = data::defaultPalette[size_t(v * 3 + k)];
      // Widens the palette's 6 bits to 8 by repeating the top two at the bottom, so 63 becomes 252
      // + 3 = 255 and 0 stays 0.
      image.rgb.push_back(uint8_t(six << 2 | six >> 4));
    }
  }
  return image;
}

// VPC_SNAP_DIR=DIR writes the snaps as PNGs for a look.
void maybeWrite(const std::string& name, const Screen& s, int rows = 200, int cols = 320) {
  if (const char* dir = std::getenv("VPC_SNAP_DIR")) {
    host::writePng(std::filesystem::path(dir) / name, rgbOf(s, rows, cols));
  }
}

TEST(Emblem, TheTableHasFourStrokesOf139PointsInsideItsBox) {
  const auto& t = data::emblemPath;
  int strokes = 1, points = 1;
  size_t i = 2;
  int16_t minRow = t[0], maxRow = t[0], minCol = t[1], maxCol = t[1];
  for (;;) {
    // Stops the walk at the table's end if the closing 0, 0 is absent.
    ASSERT_LT(i + 1, t.size());
    if (t[i] == 0 && t[i + 1] == 0) break;
    if (t[i] == 0) {
      ++strokes;
      // Steps over the pen-lift 0 only; the new start after it then counts as a point and towards
      // the box like the others.
      ++i;
    }
    ++points;
    minRow = std::min(minRow, t[i]);
    maxRow = std::max(maxRow, t[i]);
    minCol = std::min(minCol, t[i + 1]);
    maxCol = std::max(maxCol, t[i + 1]);
    i += 2;
  }
  EXPECT_EQ(i + 2, t.size()) << "the table ends with 0, 0 in its last two words";
  EXPECT_EQ(strokes, 4);
  EXPECT_EQ(points, 139);
  EXPECT_EQ(minRow, 5);
  EXPECT_EQ(maxRow, 163);
  EXPECT_EQ(minCol, 4);
  EXPECT_EQ(maxCol, 308);
}

// Runs a whole banner: Esc at the n-th frame of the key wait. Checks every stamp as it lands
// and every frame as it is shown; returns the screens at the end of tracing and in the loop.
struct WholeRun {
  Screen traced, looping, final;
};

// escAtFrame must be at least 3, since the looping screen is taken at the third frame and stays
// empty otherwise.
WholeRun runWhole(BannerTest& b, BannerForm form, int escAtFrame) {
  const std::vector<Stamp> stamps = expectedStamps();
  WholeRun run;
  size_t stamp = 0;
  int frames = 0;
  b.onWait = [&](uint32_t micros) {
    const Screen s = b.screen();
    if (micros == kStampWait) {
      ASSERT_LT(stamp, stamps.size());
      const Stamp& e = stamps[stamp];
      // Sampled during the stamp's own wait, before a following stamp can cover its centre.
      EXPECT_EQ(s[size_t((e.row + 2) * 320 + e.col + 2)], kSpriteCentre[e.sprite])
          << "stamp " << stamp << " at (" << e.row << ", " << e.col << ")";
      if (++stamp == stamps.size()) run.traced = s;
    } else if (micros == kFrameWait) {
      ++frames;
      // The count is raised first, so the first wait must show picture 1, not 0; frame 6 shows
      // picture 0 and frame 8 picture 2.
      EXPECT_EQ(frameShown(s), frames % 6) << "frame " << frames << " of the key wait";
      if (frames == 3) run.looping = s;
      if (frames == escAtFrame) b.press(0x01);
    }
  };
  setup::showBanner(b.p(), form);
  EXPECT_EQ(stamp, stamps.size()) << "every stamp drawn";
  EXPECT_EQ(frames, escAtFrame);
  run.final = b.screen();
  return run;
}

TEST(EmblemStamps, RunThroughTheSparklesTwoThenThreeAtATime) {
  const std::vector<Stamp> stamps = expectedStamps();
  ASSERT_GE(stamps.size(), 12u);
  // The counter is raised before use: 1 and 2 give sparkle 0 twice, then 3 to 5, 6 to 8 and 0 to 2
  // give three each.
  const int expected[12] = {0, 0, 1, 1, 1, 2, 2, 2, 0, 0, 0, 1};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(stamps[size_t(i)].sprite, expected[i]) << i;
}

TEST_F(BannerTest, SetupFormRunsEveryStepAndEndsOnTheKeyOfTheLoop) {
  const uint16_t mark = p().allocationMark;
  const WholeRun run = runWhole(*this, BannerForm::kSetup, 8);
  EXPECT_EQ(p().lastScanCode, 0x01) << "Esc is left for the caller";
  EXPECT_EQ(p().allocationMark, mark) << "the banner picture is released";
  EXPECT_EQ(count(131072), 3u) << "three pen lifts of 2:0";
  EXPECT_EQ(count(kStampWait), expectedStamps().size());
  EXPECT_EQ(count(kFrameWait), 8u);

  // The traced emblem over the maker's texts; then the program's picture.
  EXPECT_GT(nonBlack(run.traced, 0, 159), 5000);
  EXPECT_GT(nonBlack(run.traced, 165, 199), 300) << "BRISAL SOFTWARE and presents";
  EXPECT_TRUE(showsImage(run.looping, data::knobImage, 18, 114)) << "the frames keep its pixels";
  EXPECT_EQ(run.looping[60 * 320 + 116], 17) << "the pole";
  EXPECT_EQ(run.looping[121 * 320 + 116], 17) << "the pole's foot";
  EXPECT_GT(nonBlack(run.looping, 190, 199), 100) << "Press any key to continue...";
  EXPECT_EQ(nonBlack(run.final, 190, 199), 0) << "the prompt is gone";
  // Stops above the prompt's rows, which are cleared at the end. The flag's rectangle is left out
  // as well: it showed picture 3 when looping was taken and had moved on by the eighth frame.
  for (int i = 0; i < 190 * 320; ++i) {
    if (run.final[size_t(i)] != run.looping[size_t(i)] &&
        !(i / 320 >= 22 && i / 320 < 56 && i % 320 >= 117 && i % 320 < 162)) {
      ADD_FAILURE() << "pixel " << i << " changed outside the flag";
      break;
    }
  }
  maybeWrite("setup_traced.png", run.traced);
  maybeWrite("setup_loop.png", run.looping);
}

TEST_F(BannerTest, InstallerFormTracesToTheEndAndDropsKeysTypedMeanwhile) {
  // Three keys typed during the tracing: they end nothing and are dropped before the wait.
  const std::vector<Stamp> stamps = expectedStamps();
  int stampWaits = 0, frames = 0;
  Screen traced, looping;
  onWait = [&](uint32_t micros) {
    // The && raises each counter only at its own kind of wait.
    if (micros == kStampWait && ++stampWaits == 40) {
      press(0x39);
      press(0x1C);
      press(0x01);
    }
    if (micros == kStampWait && size_t(stampWaits) == stamps.size()) traced = screen();
    if (micros == kFrameWait && ++frames == 3) {
      looping = screen();
      // Enter differs from the last key typed during the tracing, Esc, so lastScanCode shows which
      // of them ended the wait.
      press(0x1C);
    }
  };
  setup::showBanner(p(), BannerForm::kInstaller);
  EXPECT_EQ(size_t(stampWaits), stamps.size()) << "keys do not end the tracing";
  EXPECT_EQ(frames, 3) << "only the fresh key ends the wait";
  EXPECT_EQ(p().lastScanCode, 0x1C);
  EXPECT_EQ(count(65536), 3u) << "three pen lifts of 1:0";
  maybeWrite("installer_traced.png", traced);
  maybeWrite("installer_loop.png", looping);
}

TEST_F(BannerTest, InstallerFormDropsAtMostEightKeys) {
  int stampWaits = 0;
  onWait = [&](uint32_t micros) {
    if (micros == kStampWait && ++stampWaits == 1) {
      // Eight keys fill the allowance exactly; Esc, pressed last, must survive it and be the code
      // left behind.
      for (int i = 0; i < 8; ++i) press(0x39);
      press(0x01);  // the ninth
    }
  };
  setup::showBanner(p(), BannerForm::kInstaller);
  EXPECT_EQ(count(kFrameWait), 1u) << "the ninth key ends the wait at its first poll";
  EXPECT_EQ(p().lastScanCode, 0x01);
}

TEST_F(BannerTest, SetupFormKeyBeforeTracingEndsAtTheFirstStamp) {
  const uint16_t mark = p().allocationMark;
  press(0x39);  // waiting before the tracing starts, as if typed during the dissolve
  setup::showBanner(p(), BannerForm::kSetup);
  EXPECT_EQ(p().lastScanCode, 0x39);
  EXPECT_EQ(count(kStampWait), 0u) << "no stamp";
  EXPECT_EQ(count(131072), 0u) << "no pen lift";
  EXPECT_EQ(count(kFrameWait), 0u) << "no key wait";
  EXPECT_EQ(p().allocationMark, mark);
  const Screen s = screen();
  EXPECT_EQ(nonBlack(s, 0, 159), 0) << "only the two texts are on the screen";
  EXPECT_GT(nonBlack(s, 165, 199), 300);
}

TEST_F(BannerTest, SetupFormPollsBeforeEveryStampAndLeavesThePartlyTracedEmblem) {
  const uint16_t mark = p().allocationMark;
  Screen atKey;
  onWait = [&](uint32_t micros) {
    // The key arrives during the wait after stamp 100, so that stamp is already in atKey, and the
    // equality below shows that nothing is drawn or erased afterwards.
    if (micros == kStampWait && count(kStampWait) == 100) {
      atKey = screen();
      press(0x01);
    }
  };
  setup::showBanner(p(), BannerForm::kSetup);
  EXPECT_EQ(count(kStampWait), 100u) << "the poll before stamp 101 sees the key";
  EXPECT_EQ(p().lastScanCode, 0x01);
  EXPECT_EQ(p().allocationMark, mark);
  EXPECT_EQ(screen(), atKey) << "the partly traced emblem and the texts stay";
}

TEST_F(BannerTest, SetupFormKeyAfterTheLastStampEndsTheWaitAtItsFirstPoll) {
  const size_t stamps = expectedStamps().size();
  onWait = [&](uint32_t micros) {
    // No stamp is left to poll for it, so the key carries over into the key wait, where one frame
    // is still shown.
    if (micros == kStampWait && count(kStampWait) == stamps) press(0x1C);
  };
  setup::showBanner(p(), BannerForm::kSetup);
  EXPECT_EQ(count(kFrameWait), 1u);
  EXPECT_EQ(p().lastScanCode, 0x1C);
  EXPECT_EQ(nonBlack(screen(), 190, 199), 0);
}

// The six frames side by side, four times the size, for the note.
TEST(FlagFrames, AreOneSizeAndAllDiffer) {
  // Takes each pair once. The checks on picture numbers in the key wait depend on this.
  for (size_t a = 0; a < data::kFlagFrameCount; ++a) {
    for (size_t b = a + 1; b < data::kFlagFrameCount; ++b) {
      EXPECT_NE(data::flagFrameImages[a], data::flagFrameImages[b]) << a << " and " << b;
    }
  }
  // The comparisons end here; the rest only draws the picture for a look.
  if (std::getenv("VPC_SNAP_DIR") == nullptr) return;
  constexpr int kScale = 4, kGap = 3;
  // A gap stands before every frame and one more after the last.
  const int cols = int(data::kFlagFrameCount) * (data::kFlagFrameCols + kGap) + kGap;
  const int rows = data::kFlagFrameRows + 2 * kGap;
  Screen strip(size_t(rows * cols * kScale * kScale), 8 + 3);
  for (size_t f = 0; f < data::kFlagFrameCount; ++f) {
    for (int r = 0; r < data::kFlagFrameRows; ++r) {
      for (int c = 0; c < data::kFlagFrameCols; ++c) {
        const uint8_t v = data::flagFrameImages[f][size_t(4 + r * data::kFlagFrameCols + c)];
        // Pixel (0, 0) of frame 0 lands at x = 12, y = 12, the gap of 3 times the scale of 4, and
        // fills a 4 x 4 block.
        const int x0 = (kGap + int(f) * (data::kFlagFrameCols + kGap) + c) * kScale;
        const int y0 = (kGap + r) * kScale;
        for (int dy = 0; dy < kScale; ++dy) {
          for (int dx = 0; dx < kScale; ++dx) {
            strip[size_t((y0 + dy) * cols * kScale + x0 + dx)] = v;
          }
        }
      }
    }
  }
  maybeWrite("flag_frames.png", strip, rows * kScale, cols * kScale);
}

}  // namespace
