/*
 * Runs the bead stamping, the dissolve and whole scenes on a test program, and judges them by the
 * pixels left on the screen, the bead cursor and the number of key polls. The fixtures build on
 * one another: the base gives access to the screen, and the others add images with known colours
 * or a scene ready to run. A KeyInjector has to exist before the drawing call, since its
 * constructor takes over the keyboard interrupt that the polls go through.
 */
#include "figures/scene.h"

#include <gtest/gtest.h>

#include "data/dissolve.h"
#include "guest_hooks.h"
#include "kit/image.h"
#include "platform/process.h"
#include "tests/support/test_program.h"

namespace {

using figures::kBeadSize;
using figures::PathPoint;
using machine::FarPtr;

// The order of the members matters: p refers into t, and screen is found through p.
struct SceneFixture : testing::Test {
  test::TestProgram<platform::Process> t;
  platform::Process& p = t.p();
  uint8_t* screen = kit::pixelsOf(p, kit::kScreen);

  uint8_t screenAt(int row, int col) { return screen[row * 320 + col]; }
  int screenCount(uint8_t colour) { return int(std::count(screen, screen + 64000, colour)); }
};

// A figure whose bead i is a solid square of colour 100 + i.
struct StampFixture : SceneFixture {
  figures::Figure figure;
  StampFixture() {
    // The cursor goes round the first 8 beads only, so a line of ten steps already wraps.
    figure.beads.beadCount = 8;
    for (int16_t i = 0; i < figures::kMaxBeads; ++i) {
      figure.beads.bead[size_t(i)] = kit::allocImage(p, kBeadSize, kBeadSize);
      kit::fillImage(p, figure.beads.bead[size_t(i)], int16_t(100 + i));
    }
    figure.previous = {100, 100};
  }
};

TEST_F(StampFixture, CoincidentPointsStampNothing) {
  test::KeyInjector keys(t.m, test::KeyInjector::never());
  figure.cursor = 3;
  // The target equals the previous point, so there are no steps, and without a stamp there is no
  // poll either.
  EXPECT_FALSE(figures::advanceFigure(p, figure, {100, 100}));
  EXPECT_EQ(figure.cursor, 3);
  EXPECT_EQ(screenCount(0), 64000);
  EXPECT_EQ(keys.polls(), 0u);
}

TEST_F(StampFixture, StampsOneBeadPerPixelStepWithItsCentreOnTheLine) {
  test::KeyInjector keys(t.m, test::KeyInjector::never());
  figure.cursor = 0;
  // Ten steps along the row: beads 1 to 7, 0, 1, 2; the last centred on the end point.
  EXPECT_FALSE(figures::advanceFigure(p, figure, {100, 110}));
  EXPECT_EQ(figure.cursor, 2);
  EXPECT_EQ(figure.previous, (PathPoint{100, 110}));
  EXPECT_EQ(keys.polls(), 10u);
  EXPECT_EQ(screenAt(93, 94), 101);  // the first stamp's top-left corner: bead 1
  // Beads are 15 pixels square and reach 7 to each side of their centre. The last one, bead 2 on
  // (100, 110), covers rows 93 to 107 and columns 103 to 117, so this is its bottom right corner.
  // The three checks below look just outside the stamped band.
  EXPECT_EQ(screenAt(107, 117), 102);
  EXPECT_EQ(screenAt(93, 93), 0);
  EXPECT_EQ(screenAt(92, 110), 0);
  EXPECT_EQ(screenAt(100, 118), 0);
}

TEST_F(StampFixture, StepsAlongTheLongerAxisOfASlantedLine) {
  test::KeyInjector keys(t.m, test::KeyInjector::never());
  figure.previous = {100, 100};
  EXPECT_FALSE(figures::advanceFigure(p, figure, {96, 108}));  // 8 steps, rows by halves
  EXPECT_EQ(keys.polls(), 8u);
  EXPECT_EQ(figure.cursor, 0);  // 8 beads, 8 steps
  // The last stamp is bead 0 centred on (96, 108); mulDiv(1, -4, 8) rounds -0.5 to -1.
  EXPECT_EQ(screenAt(89, 115), 100);
  EXPECT_EQ(screenAt(106, 94), 101);  // only the first stamp, at (92, 94), reaches column 94
}

TEST_F(StampFixture, AKeyAfterAStampStopsAtOnce) {
  test::KeyInjector keys(t.m, test::KeyInjector::atPoll(1));
  EXPECT_TRUE(figures::advanceFigure(p, figure, {100, 110}));
  EXPECT_EQ(keys.polls(), 1u);
  EXPECT_EQ(figure.cursor, 1);
  // One whole bead of 15 x 15 pixels: the poll comes after the stamp, so the key can't prevent the
  // first one.
  EXPECT_EQ(screenCount(101), 225);
  EXPECT_EQ(p.lastScanCode, 0x39);
}

TEST_F(StampFixture, StampsAreClippedAtTheScreenEdges) {
  test::KeyInjector keys(t.m, test::KeyInjector::never());
  figure.previous = {-300, -300};
  // The rows are the longer axis with 303 steps, against 302 for the columns. Starting from cursor
  // 0, the last stamp is bead 303 % 8 = 7, and centred on (3, 2) it still covers the corner pixel.
  EXPECT_FALSE(figures::advanceFigure(p, figure, {3, 2}));
  EXPECT_EQ(screenAt(0, 0), 100 + (303 % 8));
  EXPECT_EQ(figure.previous, (PathPoint{3, 2}));
}

// --- The dissolve into the tiled working pattern.

struct DissolveFixture : SceneFixture {
  // Six rows don't divide the 200 screen rows, so the last tile is cut off. The pattern's colours
  // run from 8 to 67, which makes a pixel of colour 5 one that the dissolve hasn't touched.
  FarPtr pattern = kit::allocImage(p, 6, 10);
  DissolveFixture() {
    for (int16_t r = 0; r < 6; ++r) {
      for (int16_t c = 0; c < 10; ++c) kit::putPixel(p, int16_t(8 + r * 10 + c), pattern, r, c);
    }
    std::fill(screen, screen + 64000, uint8_t{5});
  }
};

TEST_F(DissolveFixture, TilesThePatternOverTheWholeScreen) {
  test::KeyInjector keys(t.m, test::KeyInjector::never());
  EXPECT_FALSE(figures::dissolveIntoPattern(p, pattern));
  // One poll for each pass, and one pass for each cell of a 5 x 5 block.
  EXPECT_EQ(keys.polls(), 25u);
  for (int r = 0; r < 200; ++r) {
    for (int c = 0; c < 320; ++c) {
      // For example, pixel (199, 319) takes pattern row 1 and column 9: 8 + 10 + 9 = 27.
      ASSERT_EQ(screenAt(r, c), 8 + (r % 6) * 10 + c % 10) << r << "," << c;
    }
  }
}

TEST_F(DissolveFixture, AKeyEndsItAfterTheCurrentPass) {
  test::KeyInjector keys(t.m, test::KeyInjector::atPoll(1));
  EXPECT_TRUE(figures::dissolveIntoPattern(p, pattern));
  // A pass sets one pixel in each 5 x 5 block, and the screen has 200 / 5 = 40 by 320 / 5 = 64
  // blocks.
  EXPECT_EQ(screenCount(5), 64000 - 40 * 64);
  const data::CellOffset first = data::dissolveOrder[0];
  for (int r = 0; r < 200; ++r) {
    for (int c = 0; c < 320; ++c) {
      const bool inPass = r % 5 == first.row && c % 5 == first.col;
      ASSERT_EQ(screenAt(r, c) != 5, inPass) << r << "," << c;
    }
  }
}

TEST_F(SceneFixture, ADamagedPatternHeaderReadsOnlyThePatternsRoom) {
  test::KeyInjector keys(t.m, test::KeyInjector::never());
  const FarPtr room = kit::allocImage(p, 18, 18);
  // Allocated next and filled with 9, so that a read running on past the pattern's room into this
  // image would show on the screen.
  const FarPtr after = kit::allocImage(p, 200, 320);
  kit::fillImage(p, room, 7);
  kit::fillImage(p, after, 9);
  p.pc.write16(room.plus(2), 0xFFFF);  // 18 rows of 65535 columns
  EXPECT_FALSE(figures::dissolveIntoPattern(p, room));
  EXPECT_EQ(screenCount(7), 64000);
}

// --- A whole scene.

struct RunSceneFixture : SceneFixture {
  figures::AnimationImages images;
  figures::SceneState scene;
  figures::Settings settings;
  RunSceneFixture() {
    images.workPattern = kit::allocImage(p, 18, 18);
    images.lightMap = kit::allocImage(p, kBeadSize, kBeadSize);
    for (FarPtr& b : images.firstBeads) b = kit::allocImage(p, kBeadSize, kBeadSize);
    for (FarPtr& b : images.secondBeads) b = kit::allocImage(p, kBeadSize, kBeadSize);
    // Must follow the allocations, because the scene state is made from the image pointers as they
    // are now.
    scene = figures::sceneStateFor(images);
    settings.clearScreen = figures::ClearScreen::Never;
    settings.stepDelayMicros = 0;
  }
};

TEST_F(RunSceneFixture, TheFirstStampUsesBeadOne) {
  // The screen stays black until the first stamp, since nothing clears it; small amplitudes
  // keep the path's start on the screen.
  settings.xAmplitudeMax = 20;
  // Three terms of at most 20 keep the start row between 40 and 160; with 60 it could reach 280.
  settings.yAmplitudeMax = 20;
  // The key arrives at the first poll that finds a pixel drawn, which ends the scene right after
  // its first stamp. Had the old cursor of 5 been kept, it would now be 6.
  test::KeyInjector keys(t.m,
                         [this](machine::Machine&, uint32_t) { return screenCount(0) != 64000; });
  scene.figure[0].cursor = 5;  // as a previous scene may have left it
  EXPECT_TRUE(figures::runScene(p, settings, scene));
  EXPECT_EQ(scene.figure[0].cursor, 1);
}

TEST_F(RunSceneFixture, DrawsBothFiguresForAllAnglesAndWaitsOncePerDegree) {
  test::KeyInjector keys(t.m, test::KeyInjector::never());
  test::WaitCounter waits(t.m);
  settings.figureCount = figures::FigureCount::Two;
  settings.stepDelayMicros = 27000;
  EXPECT_FALSE(figures::runScene(p, settings, scene));
  // The wait belongs to the degree, not to the figure: two figures still make 360 waits, not 720.
  EXPECT_EQ(waits.calls(), 360u);
  EXPECT_EQ(waits.micros(), 360u * 27000u);
  for (const figures::Figure& f : scene.figure) {
    EXPECT_EQ(f.previous, figures::pathPoint(f.path, 360));
  }
}

TEST_F(RunSceneFixture, OneFigureLeavesTheSecondWhereItStarted) {
  test::KeyInjector keys(t.m, test::KeyInjector::never());
  test::WaitCounter waits(t.m);
  settings.figureCount = figures::FigureCount::One;
  EXPECT_FALSE(figures::runScene(p, settings, scene));
  // A cursor still at 0 shows that the second figure was never advanced.
  EXPECT_EQ(scene.figure[1].cursor, 0);
  // The second path was chosen all the same, under the sum rule.
  const auto& a = scene.figure[0].path.xFrequency;
  const auto& b = scene.figure[1].path.xFrequency;
  EXPECT_NE(a[0] + a[1] + a[2], b[0] + b[1] + b[2]);
}

}  // namespace
