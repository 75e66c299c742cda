// The three font blocks: layout, glyph limits, slot use and the shared glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "data/fonts.h"

namespace {

// Decodes the three font blocks from their raw bytes and checks their structure, their size limits
// and which character codes share a picture. A block starts with 209 offset words for codes 33 to
// 241, followed at byte 418 by the size of the glyph area, which begins at byte 420. A lookup goes
// from the code through offsetOf to a position in that area, where glyph reads two words for rows
// and columns and copies the pixels after them. Two codes share a picture when their offsets are
// equal, so the sharing tests compare offsets and not pixels.
struct GlyphView {
  int rows, cols;
  std::vector<uint8_t> pixels;
};

// Words are stored low byte first: the bytes 0x34, 0x12 give 0x1234. The caller must make sure
// that at + 1 is inside the block.
uint16_t word(std::span<const uint8_t> b, size_t at) {
  return uint16_t(b[at] | (b[at + 1] << 8));
}
// The code must be from 33 to 241, as nothing is checked here. 'A' is 65 and has its word at byte
// 64; 241 has the last one, at byte 416.
uint16_t offsetOf(std::span<const uint8_t> b, int code) {
  return word(b, size_t(code - 33) * 2);
}
// Offsets count from byte 420, so offset 0 is the first glyph and not a mark for a missing one.
GlyphView glyph(std::span<const uint8_t> b, int code) {
  const size_t at = 420 + offsetOf(b, code);
  GlyphView g{word(b, at), word(b, at + 2), {}};
  g.pixels.assign(b.begin() + long(at + 4), b.begin() + long(at + 4 + size_t(g.rows * g.cols)));
  return g;
}

// The limits are inclusive and apply to every code of the font, including codes that share a
// glyph.
struct FontCase {
  const char* name;
  std::span<const uint8_t> (*block)();
  int minRows, maxRows, minCols, maxCols, maxSlot;
};
const FontCase kFonts[] = {{"large", data::largeFontBlock, 1, 20, 1, 21, 15},
                           {"small", data::smallFontBlock, 4, 8, 2, 7, 8},
                           {"install", data::installLargeFontBlock, 1, 20, 1, 21, 15}};

TEST(FontBlocks, LayoutIndexAndGlyphLimits) {
  for (const FontCase& f : kFonts) {
    SCOPED_TRACE(f.name);
    const std::span<const uint8_t> b = f.block();
    ASSERT_GT(b.size(), 420u);
    // The stored size leaves out the 420 bytes of index and size word.
    EXPECT_EQ(word(b, 418), b.size() - 420);
    EXPECT_EQ(glyph(b, 0x26).cols, 6);  // '&' shares glyph 0, the width reference
    std::set<uint16_t> offsets;
    for (int code = 33; code <= 241; ++code) {
      const uint16_t off = offsetOf(b, code);
      // The offset must leave room for the glyph's 4-byte header inside the glyph area. ASSERT
      // ends the test here, before the header is read.
      ASSERT_LT(size_t(off) + 4, b.size() - 420) << code;
      const GlyphView g = glyph(b, code);
      ASSERT_LE(size_t(420 + off + 4 + g.rows * g.cols), b.size()) << code;
      EXPECT_GE(g.rows, f.minRows) << code;
      EXPECT_GE(g.cols, f.minCols) << code;
      // Every glyph fits drawText's 30 x 30 scratch and the font's cell.
      EXPECT_LE(g.rows * g.cols, 441) << code;
      EXPECT_LE(g.rows, f.maxRows) << code;
      EXPECT_LE(g.cols, f.maxCols) << code;
      for (uint8_t v : g.pixels) {
        // 66 lies outside the 16 slots and is let through for the ring that '#' and '$' share.
        EXPECT_TRUE(v <= f.maxSlot || v == 66) << "code " << code << " value " << int(v);
      }
      offsets.insert(off);
    }
    EXPECT_TRUE(offsets.count(0));  // glyph 0 is in use
  }
}

TEST(FontBlocks, SharedGlyphs) {
  // cp866: А 128, В 130, Е 133, З 135, К 138, М 140, Н 141, О 142, Р 144, С 145, Т 146,
  // Х 149, Ь 156, а 160, е 165, и 168, м 172, о 174, п 175, р 224, с 225, у 227, х 229,
  // д 164, Ё 240, ё 241.
  const std::vector<std::pair<int, char>> lookAlikes = {
      {128, 'A'}, {130, 'B'}, {133, 'E'}, {135, '3'}, {138, 'K'}, {140, 'M'}, {141, 'H'},
      {142, 'O'}, {144, 'P'}, {145, 'C'}, {146, 'T'}, {149, 'X'}, {156, 'b'}, {160, 'a'},
      {165, 'e'}, {168, 'u'}, {172, 'm'}, {174, 'o'}, {175, 'n'}, {224, 'p'}, {225, 'c'},
      {227, 'y'}, {229, 'x'}, {164, 'g'}, {240, 'E'}, {241, 'e'}, {'0', 'O'}};
  const std::vector<std::string> groups = {"&*@",  "#$", "%/", "^!",   "(<[{",
                                           ")>]}", ",;", "-_", ":=|~", "\"'`"};
  for (const FontCase& f : kFonts) {
    SCOPED_TRACE(f.name);
    const std::span<const uint8_t> b = f.block();
    // The first code is an int because the cp866 letters lie above 127, where a signed char would
    // be negative and offsetOf would index outside the block.
    for (auto [cyrillic, latin] : lookAlikes)
      EXPECT_EQ(offsetOf(b, cyrillic), offsetOf(b, latin)) << cyrillic;
    for (const std::string& g : groups) {
      // Comparing each character with the first of its group is enough to show that the whole
      // group has one offset.
      for (char c : g) EXPECT_EQ(offsetOf(b, c), offsetOf(b, g[0])) << g;
    }
    // Codes without a picture of their own point to offset 0, the glyph that '&' uses.
    for (int code : {127, 176, 200, 223}) EXPECT_EQ(offsetOf(b, code), 0) << code;
    // Distinct glyphs stay distinct.
    EXPECT_NE(offsetOf(b, 'A'), offsetOf(b, 'B'));
    // The digit 0 shares the picture of the letter O, so this also keeps 8 apart from that letter.
    EXPECT_NE(offsetOf(b, '0'), offsetOf(b, '8'));
  }
}

TEST(FontBlocks, CyrillicWithoutLookAlikes) {
  // Б 129, Ж 134, Я 159, б 161, я 239; Ъ 154, ъ 234.
  const std::span<const uint8_t> large = data::largeFontBlock();
  for (int code : {129, 134, 159, 161, 239}) {
    const GlyphView g = glyph(large, code);
    EXPECT_EQ(g.rows * g.cols, 1) << code;  // the placeholder: one pixel of slot 2
    EXPECT_EQ(g.pixels[0], 2) << code;
  }
  // In the large font both hard signs use the quote's glyph instead of the placeholder.
  EXPECT_EQ(offsetOf(large, 154), offsetOf(large, '\''));
  EXPECT_EQ(offsetOf(large, 234), offsetOf(large, '\''));

  const std::span<const uint8_t> small = data::smallFontBlock();
  // Collects the offsets of the 40 listed codes. A set drops duplicates, so a size of 40 proves
  // that no two of them share a picture.
  std::set<uint16_t> own;
  for (int code : {129, 131, 132, 134, 136, 137, 139, 143, 147, 148, 150, 151, 152, 153,
                   154, 155, 157, 158, 159, 161, 162, 163, 166, 167, 169, 170, 171, 173,
                   226, 228, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239}) {
    const GlyphView g = glyph(small, code);
    EXPECT_GT(g.rows * g.cols, 1) << code;
    own.insert(offsetOf(small, code));
  }
  EXPECT_EQ(own.size(), 40u);  // one picture each
}

TEST(FontBlocks, HeightsAndWidthsOfTheCells) {
  const std::span<const uint8_t> large = data::largeFontBlock();
  const std::span<const uint8_t> small = data::smallFontBlock();
  // Capitals fill the cell, descenders reach the deepest row, every glyph starts at the top.
  EXPECT_EQ(glyph(large, 'H').rows, 15);
  // Glyphs start at the top row, so the 5 rows beyond the 15 of 'H' are the descender; in the
  // small font it is 8 - 6 = 2 rows.
  EXPECT_EQ(glyph(large, 'g').rows, 20);
  EXPECT_EQ(glyph(small, 'H').rows, 6);
  EXPECT_EQ(glyph(small, 'g').rows, 8);
  EXPECT_EQ(glyph(large, 'Y').cols, 14);
  EXPECT_EQ(glyph(large, 'e').cols, 11);
  EXPECT_EQ(glyph(large, 's').cols, 9);
  EXPECT_EQ(glyph(large, ':').cols, 5);
  EXPECT_EQ(glyph(small, 0x26).rows, 6);
  EXPECT_EQ(glyph(large, 0x26).rows, 12);
  // The ring of # and $ keeps its own colour.
  struct Ring {
    std::span<const uint8_t> block;
    int rows, cols;
  };
  for (const Ring& r :
       {Ring{data::largeFontBlock(), 14, 12}, Ring{data::installLargeFontBlock(), 15, 14}}) {
    const GlyphView ring = glyph(r.block, '#');
    const int rows = r.rows, cols = r.cols;
    EXPECT_EQ(ring.rows, rows);
    EXPECT_EQ(ring.cols, cols);
    for (uint8_t v : ring.pixels) EXPECT_TRUE(v == 0 || v == 66);
  }
}

TEST(FontBlocks, InstallerFontHasTheLargeFontsLayout) {
  const std::span<const uint8_t> large = data::largeFontBlock();
  const std::span<const uint8_t> install = data::installLargeFontBlock();
  int fewerLightEdges = 0;
  for (int code = 33; code <= 241; ++code) {
    // These two share the ring, which is 14 x 12 in the large font and 15 x 14 in the installer's,
    // so their sizes would not match.
    if (code == '#' || code == '$') continue;
    const GlyphView a = glyph(large, code), b = glyph(install, code);
    EXPECT_EQ(a.rows, b.rows) << code;
    EXPECT_EQ(a.cols, b.cols) << code;
    // Counts the pixels of slots 2 and 3, the light edge shades compared between the two fonts.
    const auto light = [](const GlyphView& g) {
      return std::count_if(g.pixels.begin(), g.pixels.end(),
                           [](uint8_t v) { return v == 2 || v == 3; });
    };
    // Counted per code, so a picture shared by several codes counts once for each of them.
    if (light(b) < light(a)) ++fewerLightEdges;
  }
  // 207 codes are compared, 209 less the two skipped, so nearly half of them must have fewer light
  // pixels.
  EXPECT_GT(fewerLightEdges, 100);  // its edges are mostly slot 4
}

}  // namespace
