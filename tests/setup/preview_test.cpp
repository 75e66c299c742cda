// "Show VORNA": the notice panel, then the animation, ended by a key with its images given back.
#include <gtest/gtest.h>

#include "data/fonts.h"
#include "kit/text.h"
#include "setup/dialogs.h"
#include "setup/slots.h"
#include "tests/figures/guest_hooks.h"
#include "tests/setup/setup_run.h"

namespace {

TEST(SetupPreview, JustAMomentStaysUntilTheAnimationDrawsAndTheKeyEndsIt) {
  test::TestProgram<setup::SetupProgram> t;
  setup::SetupProgram& p = t.p();
  p.largeFontBlock = data::largeFontBlock();
  kit::selectLargeFont(p);
  p.parameters = {' ', '6', ' ', ' ', ' ', ' ', ' '};
  p.mainMenuSaved = true;
  const uint16_t mark = p.allocationMark;
  // The key is there at the animation's first poll, before it has drawn anything.
  test::KeyInjector key(t.m, test::KeyInjector::atPoll(1), 0x1C, 0x0D);
  setup::preview(p);

  EXPECT_TRUE(key.delivered());
  EXPECT_EQ(p.lastScanCode, 0x1C) << "left for the caller, which does nothing with it";
  EXPECT_EQ(p.allocationMark, mark) << "the animation's images are released";
  EXPECT_FALSE(p.mainMenuSaved) << "the next pass draws the main menu anew";
  // The notice panel at (80, 50), 34 x 220, with its text in the highlight colours.
  test::TextPainter painter;
  const test::Dump d([&] {
    std::string bytes(12, '\0');
    const uint8_t* screen = kit::pixelsOf(p, kit::kScreen);
    bytes.append(reinterpret_cast<const char*>(screen), 64000);
    return bytes;
  }());
  EXPECT_TRUE(test::regionShows(
      d, painter.paint({{"JUST A MOMENT", 90, 160, true}}, setup::kHighlightSlots),
      {83, 53, 111, 267}));
}

}  // namespace
