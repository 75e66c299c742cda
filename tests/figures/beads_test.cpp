#include "figures/beads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "guest_hooks.h"
#include "kit/image.h"
#include "kit/lines.h"
#include "platform/process.h"
#include "tests/support/test_program.h"

namespace {

using figures::kBeadSize;
using machine::FarPtr;

// Mid-ramp colours, one ramp per band, so that a pixel's ramp names its band.
uint8_t bandColour(int16_t band) {
  return uint8_t(8 * (band + 2) + 3);
}

struct BeadFixture : testing::Test {
  test::TestProgram<platform::Process> t;
  platform::Process& p = t.p();
  FarPtr bead = kit::allocImage(p, kBeadSize, kBeadSize);
  FarPtr lightMap = kit::allocImage(p, kBeadSize, kBeadSize);

  // A tile of `rows` bands whose every column carries the same band colours.
  FarPtr bandedPattern(int16_t rows, int16_t cols) {
    const FarPtr pattern = kit::allocImage(p, rows, cols);
    for (int16_t r = 0; r < rows; ++r) {
      for (int16_t c = 0; c < cols; ++c) kit::putPixel(p, bandColour(r), pattern, r, c);
    }
    return pattern;
  }
  uint8_t at(FarPtr image, int16_t row, int16_t col) { return kit::getPixel(p, image, row, col); }
};

// A bead filled from the band map is the bead of a fill with 0 and drawBead, pixel for
// pixel, and costs the same machine time, for every radius, several band counts and columns
// of a tile whose every pixel differs.
TEST_F(BeadFixture, TheBandMapGivesTheDrawnBeadAndItsTime) {
  const FarPtr drawn = kit::allocImage(p, kBeadSize, kBeadSize);
  t.m.cli();  // no tick handler's time within the measurements
  for (const int16_t rows : {6, 7, 14, 18}) {
    const int16_t cols = int16_t(324 / rows < 20 ? 324 / rows : 20);
    const FarPtr pattern = kit::allocImage(p, rows, cols);
    for (int16_t r = 0; r < rows; ++r) {
      for (int16_t c = 0; c < cols; ++c) kit::putPixel(p, int16_t(8 + r * 13 + c), pattern, r, c);
    }
    for (int16_t radius = 1; radius <= 7; ++radius) {
      const figures::BeadRim rim = figures::beadRim(radius);
      const figures::BandMap map = figures::bandMap(rows, rim);
      for (const int16_t column : {int16_t(0), int16_t(3), int16_t(cols - 1)}) {
        const uint64_t before = t.m.now();
        kit::fillImage(p, drawn, 0);
        figures::drawBead(p, drawn, pattern, column, rows, rim);
        const uint64_t drawTime = t.m.now() - before;
        kit::fillImage(p, bead, 0x55);
        const uint64_t beforeFill = t.m.now();
        figures::fillBead(p, bead, pattern, column, map);
        const uint64_t fillTime = t.m.now() - beforeFill;
        ASSERT_EQ(0, std::memcmp(kit::pixelsOf(p, bead), kit::pixelsOf(p, drawn), 225))
            << rows << " bands, radius " << radius << ", column " << column;
        // The clock counts whole PIT counts; the remainders may fall differently by one.
        EXPECT_NEAR(double(fillTime), double(drawTime), 1.0) << radius;
      }
    }
  }
  t.m.sti();
}

// The light maps kept for each radius are those drawn afresh (on a wider map, which takes
// the drawing way), in pixels and in machine time beyond the clearing.
TEST_F(BeadFixture, KeptLightMapsAreTheDrawnOnes) {
  const FarPtr wide = kit::allocImage(p, kBeadSize, kBeadSize + 1);
  t.m.cli();  // no tick handler's time within the measurements
  for (int16_t radius = 1; radius <= 7; ++radius) {
    const uint64_t start = t.m.now();
    figures::drawLightMap(p, lightMap, radius);
    const uint64_t kept = t.m.now() - start;
    figures::drawLightMap(p, wide, radius);
    const uint64_t drawn = t.m.now() - start - kept;
    for (int16_t r = 0; r < kBeadSize; ++r) {
      for (int16_t c = 0; c < kBeadSize; ++c) {
        ASSERT_EQ(at(lightMap, r, c), at(wide, r, c)) << radius << ": " << r << "," << c;
      }
    }
    // 15 more pixels cleared, 1.1 us each; whole counts may fall one either way.
    EXPECT_NEAR(double(drawn) - double(kept), 15 * 1.1 * 1.193182, 1.5) << radius;
  }
  t.m.sti();
}

TEST_F(BeadFixture, RadiusOneCoversOnlyTheThreeByThreeAroundTheCentre) {
  const FarPtr pattern = bandedPattern(6, 8);
  kit::fillImage(p, bead, 0);
  figures::drawBead(p, bead, pattern, 0, 6, figures::beadRim(1));
  figures::drawLightMap(p, lightMap, 1);
  for (const FarPtr image : {bead, lightMap}) {
    for (int16_t r = 0; r < kBeadSize; ++r) {
      for (int16_t c = 0; c < kBeadSize; ++c) {
        const bool near = r >= 6 && r <= 8 && c >= 6 && c <= 8;
        if (!near) {
          EXPECT_EQ(at(image, r, c), 0) << r << "," << c;
        }
      }
    }
    EXPECT_NE(at(image, 7, 7), 0);
  }
}

TEST_F(BeadFixture, RadiusSevenLeavesTheTopPixelAndRepeatsTheBandsOfASixRowTile) {
  const FarPtr pattern = bandedPattern(6, 8);
  const figures::BeadRim rim = figures::beadRim(7);
  // The top point (row 0, offset 0) equals the starting point and has no spokes.
  EXPECT_EQ(rim.point[0], (figures::RimPoint{0, -1}));
  EXPECT_GT(rim.count, 6 * 4);
  kit::fillImage(p, bead, 0);
  figures::drawBead(p, bead, pattern, 3, 6, rim);

  EXPECT_EQ(at(bead, 0, 7), 0);  // the first rim points equal the starting point
  std::set<int> ramps;
  std::set<int> lowerHalfRamps;
  for (int16_t r = 0; r < kBeadSize; ++r) {
    for (int16_t c = 0; c < kBeadSize; ++c) {
      const uint8_t v = at(bead, r, c);
      if (v == 0) continue;
      const int band = v / 8 - 2;
      ASSERT_TRUE(band >= 0 && band < 6 && v == bandColour(int16_t(band))) << int(v);
      ramps.insert(band);
      if (r > 9) lowerHalfRamps.insert(band);
    }
  }
  EXPECT_EQ(ramps.size(), 6u);
  // More rim points than bands: every band comes round again towards the bottom.
  EXPECT_EQ(lowerHalfRamps.size(), 6u);
  EXPECT_NE(at(bead, 14, 7), 0);
  EXPECT_NE(at(bead, 7, 0), 0);
  EXPECT_NE(at(bead, 7, 14), 0);
}

TEST_F(BeadFixture, LightMapIsBrightOnTopAndDarkAtTheBottom) {
  figures::drawLightMap(p, lightMap, 7);
  EXPECT_EQ(at(lightMap, 0, 7), 15);
  EXPECT_EQ(at(lightMap, 14, 7), 8);
  EXPECT_EQ(at(lightMap, 0, 0), 0);
  EXPECT_EQ(at(lightMap, 14, 14), 0);
  for (int16_t r = 0; r < kBeadSize; ++r) {
    for (int16_t c = 0; c < kBeadSize; ++c) {
      const uint8_t v = at(lightMap, r, c);
      EXPECT_TRUE(v == 0 || (v >= 8 && v <= 15)) << r << "," << c << ": " << int(v);
    }
  }
}

TEST_F(BeadFixture, ShadingKeepsTheBrightEndAndDarkensTheBottomByFour) {
  const FarPtr pattern = kit::allocImage(p, 6, 8);
  kit::fillImage(p, pattern, 47);  // the brightest shade of its ramp
  kit::fillImage(p, bead, 0);
  figures::drawBead(p, bead, pattern, 0, 6, figures::beadRim(7));
  figures::drawLightMap(p, lightMap, 7);
  kit::shadeImage(p, bead, lightMap);
  EXPECT_EQ(at(lightMap, 0, 5), 15);
  EXPECT_EQ(at(bead, 0, 5), 47);
  EXPECT_EQ(at(lightMap, 14, 7), 8);
  EXPECT_EQ(at(bead, 14, 7), 43);
}

// --- The whole build, with the program's random choices.

struct BuildFixture : testing::Test {
  test::TestProgram<platform::Process> t;
  platform::Process& p = t.p();
  figures::BeadWorkspace work;
  figures::BeadSet set;
  figures::Settings settings;

  BuildFixture() {
    work.workPattern = kit::allocImage(p, 18, 18);
    work.lightMap = kit::allocImage(p, kBeadSize, kBeadSize);
    for (FarPtr& b : set.bead) b = kit::allocImage(p, kBeadSize, kBeadSize);
  }
  bool anyPixel(FarPtr image) {
    for (int16_t r = 0; r < kBeadSize; ++r) {
      for (int16_t c = 0; c < kBeadSize; ++c) {
        if (kit::getPixel(p, image, r, c) != 0) return true;
      }
    }
    return false;
  }
};

TEST_F(BuildFixture, BuildsOneBeadPerTileColumnWithARadiusInRange) {
  test::KeyInjector keys(t.m, test::KeyInjector::never());
  settings.radiusMin = 3;
  settings.radiusMax = 7;
  std::set<int16_t> radii;
  bool sawTwentyColumns = false;
  for (int build = 0; build < 200; ++build) {
    // The tick count hardly moves over these builds; vary the seed instead.
    p.randomSeed = uint16_t(build * 7919 + 1);
    const uint32_t pollsBefore = keys.polls();
    ASSERT_FALSE(figures::buildBeadSet(p, set, settings, work));
    // A poll before every bead and before every shading step.
    EXPECT_EQ(keys.polls() - pollsBefore, 2u * uint32_t(set.beadCount));
    EXPECT_EQ(set.beadCount, int16_t(kit::imageCols(p, work.workPattern)));
    ASSERT_GE(set.beadCount, 8);
    ASSERT_LE(set.beadCount, figures::kMaxBeads);
    radii.insert(set.radius);
    // The coloured tile: every class became a colour of the ramps.
    const uint16_t rows = kit::imageRows(p, work.workPattern);
    for (int16_t r = 0; r < int16_t(rows); ++r) {
      for (int16_t c = 0; c < set.beadCount; ++c) {
        const uint8_t v = kit::getPixel(p, work.workPattern, r, c);
        ASSERT_TRUE(v >= 8 && v <= 247) << int(v);
      }
    }
    EXPECT_TRUE(anyPixel(set.bead[size_t(set.beadCount - 1)]));
    if (set.beadCount == 20) sawTwentyColumns = true;
  }
  EXPECT_EQ(radii, (std::set<int16_t>{3, 4, 5, 6, 7}));
  EXPECT_TRUE(sawTwentyColumns);
}

TEST_F(BuildFixture, AKeyBeforeTheFirstBeadStopsTheBuildBeforeItDraws) {
  test::KeyInjector keys(t.m, test::KeyInjector::atPoll(1));
  kit::fillImage(p, set.bead[0], 77);
  EXPECT_TRUE(figures::buildBeadSet(p, set, settings, work));
  EXPECT_EQ(p.lastScanCode, 0x39);
  EXPECT_EQ(kit::getPixel(p, set.bead[0], 0, 0), 77);
  EXPECT_EQ(kit::getPixel(p, set.bead[0], 7, 7), 77);
}

TEST_F(BuildFixture, AKeyBeforeTheFirstShadingStepLeavesTheBeadsUnshaded) {
  // The tile (and so the bead count) is in the working pattern before the first poll.
  test::KeyInjector keys(t.m, [this](machine::Machine&, uint32_t poll) {
    return poll == uint32_t(kit::imageCols(p, work.workPattern)) + 1;
  });
  ASSERT_TRUE(figures::buildBeadSet(p, set, settings, work));
  std::set<uint8_t> column0;
  for (int16_t r = 0; r < int16_t(kit::imageRows(p, work.workPattern)); ++r) {
    column0.insert(kit::getPixel(p, work.workPattern, r, 0));
  }
  for (int16_t r = 0; r < kBeadSize; ++r) {
    for (int16_t c = 0; c < kBeadSize; ++c) {
      const uint8_t v = kit::getPixel(p, set.bead[0], r, c);
      if (v != 0) {
        EXPECT_EQ(column0.count(v), 1u) << r << "," << c << ": " << int(v);
      }
    }
  }
}

}  // namespace
