/*
 * Runs figures::runAnimation on an emulated machine in its demo, preview and saver variants and
 * checks the pixels, waits, settings and allocation mark it leaves. AnimationFixture holds the
 * machine and a direct view of its screen memory. A KeyInjector's callback is asked at the
 * program's key polls, where it either watches the run or delivers the key that ends it, so it has
 * to exist before runAnimation is called. Runs given 0 scenes go on until such a key; SaverFixture
 * adds the images and command tail that the saver takes from outside.
 */
#include "figures/animation.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/logo.h"
#include "data/palette.h"
#include "guest_hooks.h"
#include "kit/image.h"
#include "platform/process.h"
#include "tests/support/test_program.h"

namespace {

using figures::Settings;
using machine::FarPtr;

struct AnimationFixture : testing::Test {
  // Declared first because p, waits and screen are all initialised from it, in this order.
  test::TestProgram<platform::Process> t;
  platform::Process& p = t.p();
  test::WaitCounter waits{t.m};
  uint8_t* screen = kit::pixelsOf(p, kit::kScreen);

  int screenCount(uint8_t colour) { return int(std::count(screen, screen + 64000, colour)); }
  void paintScreen(uint8_t colour) { std::fill(screen, screen + 64000, colour); }
};

// --- The demo's variant (the preview's differs only in decoding its settings).

TEST_F(AnimationFixture, DemoEndsAfterThreeScenesAndReleasesItsImages) {
  const uint16_t mark = p.allocationMark;
  uint16_t markDuringRun = 0;
  uint16_t lightMapRows = 0;
  // The callback returns false, so no key arrives: it only looks in at the first poll, when the
  // images are allocated but not yet released.
  test::KeyInjector probe(t.m, [&](machine::Machine& m, uint32_t poll) {
    if (poll == 1) {
      markDuringRun = p.allocationMark;
      // An image starts with its row count, so the word at the light map's segment, 21 paragraphs
      // above the mark, has to read 15.
      lightMapRows = m.memory().read16({uint16_t(mark + 21), 0});
    }
    return false;
  });
  Settings settings;
  figures::runAnimation(p, settings, 3, figures::DemoVariant{});
  EXPECT_EQ(waits.calls(), 3u * 360u);
  EXPECT_EQ(p.lastScanCode, 0);
  EXPECT_EQ(p.allocationMark, mark);
  // Working pattern (21 paragraphs) first, then the light map, then 40 beads of 15.
  EXPECT_EQ(markDuringRun, mark + 21 + 15 + 40 * 15);
  EXPECT_EQ(lightMapRows, 15);
}

TEST_F(AnimationFixture, AKeyReadBeforeTheRunDoesNotEndIt) {
  test::KeyInjector keys(t.m, test::KeyInjector::never());
  // A scan code left over from an earlier key; the full 360 waits of one scene show that the run
  // did not take it for a new one.
  p.lastScanCode = 0x1C;
  Settings settings;
  figures::runAnimation(p, settings, 1, figures::DemoVariant{});
  EXPECT_EQ(waits.calls(), 360u);
}

// oldPictureShows tells whether any of the colour painted beforehand survives the given number of
// scenes.
struct ClearCase {
  figures::ClearScreen clearScreen;
  int16_t scenes;
  bool oldPictureShows;
};

class ClearScreenSetting : public AnimationFixture,
                           public testing::WithParamInterface<ClearCase> {};

TEST_P(ClearScreenSetting, DecidesWhetherScenesPileUp) {
  test::KeyInjector keys(t.m, test::KeyInjector::never());
  paintScreen(5);  // no bead, tile or black clear gives colour 5
  Settings settings;
  settings.clearScreen = GetParam().clearScreen;
  figures::runAnimation(p, settings, GetParam().scenes, figures::DemoVariant{});
  EXPECT_EQ(screenCount(5) > 0, GetParam().oldPictureShows);
  // Holds in both cases: even without clearing, the beads cover part of the old picture.
  EXPECT_LT(screenCount(5), 64000);
}

INSTANTIATE_TEST_SUITE_P(Table, ClearScreenSetting,
                         testing::Values(ClearCase{figures::ClearScreen::Never, 3, true},
                                         ClearCase{figures::ClearScreen::Always, 1, false}));

TEST_F(AnimationFixture, AKeyDuringTheDissolveEndsTheRunAfterThatPass) {
  // Asked at each poll, this holds the key back until the dissolve has changed at least one pixel.
  test::KeyInjector keys(t.m, [this](machine::Machine&, uint32_t) {
    return screenCount(5) != 64000;  // the first pass has happened
  });
  paintScreen(5);
  const uint16_t mark = p.allocationMark;
  Settings settings;
  settings.clearScreen = figures::ClearScreen::Always;
  settings.background = figures::Background::Black;
  figures::runAnimation(p, settings, 0, figures::DemoVariant{});
  EXPECT_EQ(p.lastScanCode, 0x39);
  // One pass blackens 40 * 64 = 2560 pixels and the other 61440 keep colour 5; no waits means that
  // no animation step followed.
  EXPECT_EQ(screenCount(0), 40 * 64);
  EXPECT_EQ(screenCount(5), 64000 - 40 * 64);
  EXPECT_EQ(waits.calls(), 0u);
  EXPECT_EQ(p.allocationMark, mark);
}

TEST_F(AnimationFixture, PreviewDecodesTheCurrentParametersOnEveryRun) {
  test::KeyInjector keys(t.m, test::KeyInjector::atPoll(1));
  const uint16_t mark = p.allocationMark;
  Settings settings;
  // The first character is not part of the settings: "2911101" decodes as "911101".
  figures::runAnimation(p, settings, 0,
                        figures::PreviewVariant{reinterpret_cast<const uint8_t*>("2911101")});
  EXPECT_EQ(settings, figures::decodeSettings("911101"));
  EXPECT_EQ(p.allocationMark, mark);

  // Settings still holds the first run's values here, so the second run has to replace them.
  test::KeyInjector again(t.m, test::KeyInjector::atPoll(1));
  figures::runAnimation(p, settings, 0,
                        figures::PreviewVariant{reinterpret_cast<const uint8_t*>("  0    ")});
  EXPECT_EQ(settings, figures::decodeSettings(" 0    "));
  EXPECT_EQ(settings.xAmplitudeMax, 55);
}

// --- The saver's variant.

struct SaverFixture : AnimationFixture {
  figures::SaverVariant saver;
  SaverFixture() {
    // Reserved before a test takes its mark, so a saver run can draw without moving it.
    saver.images = figures::reserveAnimationImages(p);
    saver.logo = platform::placeConstant(p, data::logoImage);
    saver.commandTailCopy = platform::reserveStatic(p, 80);
  }
  // Stores the tail as DOS does, a length byte and then the characters; with 80 bytes reserved, at
  // most 79 characters fit.
  void setTail(const char* tail) {
    const size_t n = std::strlen(tail);
    p.pc.write8(saver.commandTailCopy, uint8_t(n));
    p.pc.copyIn(saver.commandTailCopy.plus(1), tail, n);
  }
};

TEST_F(SaverFixture, PreparesTheScreenAndDrawsTheLogo) {
  test::KeyInjector keys(t.m, test::KeyInjector::atPoll(1));
  setTail(" 0");
  Settings settings;
  settings.radiusMax = 2;  // replaced by the defaults decoded from the tail
  figures::runAnimation(p, settings, 0, saver);
  EXPECT_EQ(p.pc.read8(machine::bda::kVideoMode), 0x13);
  EXPECT_EQ(t.m.vga().dac(), data::defaultPalette);
  EXPECT_EQ(settings, Settings{});
  for (int r = 0; r < 200; ++r) {
    for (int c = 0; c < 320; ++c) {
      // The logo's 20 rows of 30 pixels are centred: (200 - 20) / 2 = 90 and (320 - 30) / 2 = 145.
      // Its pixels follow a 4-byte header, so row 91, column 146 is byte 4 + 30 + 1 = 35.
      const bool inLogo = r >= 90 && r < 110 && c >= 145 && c < 175;
      const uint8_t expected = inLogo ? data::logoImage[4 + (r - 90) * 30 + (c - 145)] : 0;
      ASSERT_EQ(screen[r * 320 + c], expected) << r << "," << c;
    }
  }
}

TEST_F(SaverFixture, DecodesTheTailAndAllocatesNothing) {
  test::KeyInjector keys(t.m, [this](machine::Machine&, uint32_t) {
    return waits.calls() == 360;  // after the first complete scene
  });
  // The blank and the 0 come before the settings, which leaves "911101" to decode.
  setTail(" 0911101");
  const uint16_t mark = p.allocationMark;
  Settings settings;
  figures::runAnimation(p, settings, 0, saver);
  EXPECT_EQ(settings, figures::decodeSettings("911101"));
  EXPECT_EQ(p.allocationMark, mark);
  EXPECT_EQ(p.allocationMark, p.endSegment);
  // At this speed the wait is still called once a step but with zero length; the key above depends
  // on those calls being counted.
  EXPECT_EQ(waits.micros(), 0u);  // speed 9
  EXPECT_TRUE(keys.delivered());
}

}  // namespace
