#include "figures/settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using figures::Background;
using figures::ClearScreen;
using figures::FigureCount;
using figures::Settings;

struct DecodeCase {
  std::string characters;  // positions 2 to 7; shorter strings leave zero bytes (absent)
  Settings expected;
};

Settings with(uint16_t delay, int16_t xMax, int16_t yMax, int16_t rMin, int16_t rMax,
              FigureCount n = FigureCount::Random, Background b = Background::Random,
              ClearScreen c = ClearScreen::Random) {
  return {delay, xMax, yMax, rMin, rMax, n, b, c};
}

class DecodeSettings : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeSettings, DecodesEveryCharacterOnItsOwn) {
  uint8_t six[6] = {};
  const std::string& c = GetParam().characters;
  for (size_t i = 0; i < c.size() && i < 6; ++i) six[i] = uint8_t(c[i]);
  EXPECT_EQ(figures::decodeSettings(six), GetParam().expected) << "\"" << c << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeSettings,
    testing::Values(
        // Only the delay on the command line: everything absent.
        DecodeCase{"", with(9000, 70, 40, 1, 7)},
        // Speed: digits, the neighbours of the digits and the setup's blank.
        DecodeCase{"9", with(0, 70, 40, 1, 7)}, DecodeCase{"0", with(27000, 70, 40, 1, 7)},
        DecodeCase{"3", with(18000, 70, 40, 1, 7)}, DecodeCase{":", with(9000, 70, 40, 1, 7)},
        DecodeCase{"/", with(9000, 70, 40, 1, 7)}, DecodeCase{" ", with(9000, 70, 40, 1, 7)},
        // Size range.
        DecodeCase{"60", with(9000, 55, 35, 1, 7)}, DecodeCase{"61", with(9000, 90, 60, 1, 7)},
        DecodeCase{"62", with(9000, 70, 40, 1, 7)},
        // Diameters.
        DecodeCase{"6 0", with(9000, 70, 40, 1, 3)}, DecodeCase{"6 1", with(9000, 70, 40, 3, 7)},
        DecodeCase{"6 2", with(9000, 70, 40, 1, 7)},
        // Number.
        DecodeCase{"6  1", with(9000, 70, 40, 1, 7, FigureCount::One)},
        DecodeCase{"6  2", with(9000, 70, 40, 1, 7, FigureCount::Two)},
        DecodeCase{"6  0", with(9000, 70, 40, 1, 7, FigureCount::Random)},
        DecodeCase{"6  3", with(9000, 70, 40, 1, 7, FigureCount::Random)},
        // Background and clear screen.
        DecodeCase{"6   0", with(9000, 70, 40, 1, 7, FigureCount::Random, Background::Black)},
        DecodeCase{"6   1", with(9000, 70, 40, 1, 7, FigureCount::Random, Background::Pattern)},
        DecodeCase{"6   2", with(9000, 70, 40, 1, 7, FigureCount::Random, Background::Random)},
        DecodeCase{"6    0", with(9000, 70, 40, 1, 7, FigureCount::Random, Background::Random,
                                  ClearScreen::Never)},
        DecodeCase{"6    1", with(9000, 70, 40, 1, 7, FigureCount::Random, Background::Random,
                                  ClearScreen::Always)},
        DecodeCase{"6    x", with(9000, 70, 40, 1, 7)},
        // All six at once, as the demo's example line gives them.
        DecodeCase{"911101",
                   with(0, 90, 60, 3, 7, FigureCount::One, Background::Black, ClearScreen::Always)},
        // Letters are recognised nowhere; a large size followed by a middle one.
        DecodeCase{"aaaaaa", with(9000, 70, 40, 1, 7)}));

}  // namespace
