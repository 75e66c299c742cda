/*
 * Checks the mapping between CP866 bytes and Unicode in both directions, with control codes shown
 * as VGA glyphs, and the UTF-8 encoder.
 */
#include "host/cp866.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Cp866, DecodesEachRangeAsAVgaShowsIt) {
  const struct {
    uint8_t byte;
    const char* utf8;
  } cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x1B, "←"},      {0x41, "A"}, {0x7F, "⌂"}, {0x80, "А"},
      {0x9F, "Я"}, {0xA0, "а"}, {0xAF, "п"},      {0xB0, "░"}, {0xC4, "─"}, {0xC9, "╔"},
      {0xDB, "█"}, {0xDF, "▀"}, {0xE0, "р"},      {0xEF, "я"}, {0xF0, "Ё"}, {0xF1, "ё"},
      {0xFC, "№"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::cp866ToUtf8(c.byte), c.utf8) << int(c.byte);
}

TEST(Cp866, EveryByteShowsADifferentCharacterThatMapsBack) {
  std::set<char32_t> seen;
  // Byte 0 is left out because it shows as a blank, just like 0x20, and could not map back to
  // itself.
  for (int c = 1; c < 256; ++c) {
    const char32_t u = host::cp866ToUnicode(uint8_t(c));
    EXPECT_TRUE(seen.insert(u).second) << "byte " << c << " repeats U+" << std::hex << uint32_t(u);
    EXPECT_EQ(host::unicodeToCp866(u), uint8_t(c)) << c;
  }
  EXPECT_EQ(host::unicodeToCp866(U'€'), std::nullopt);
}

TEST(Cp866, EncodesUtf8OfEveryLength) {
  std::string s;
  // These four need one, two, three and four bytes in UTF-8.
  for (const char32_t u : {U'$', U'\u00A2', U'\u20AC', U'\U00010348'}) host::appendUtf8(s, u);
  EXPECT_EQ(s, "$\xC2\xA2\xE2\x82\xAC\xF0\x90\x8D\x88");
}

}  // namespace
