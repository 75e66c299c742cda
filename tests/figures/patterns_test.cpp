/*
 * Checks the pattern tiles as raw bytes: sizes first, then the range of their pixels, then single
 * pixels at known places. A tile is a row count and a column count, two bytes each, followed by
 * its pixels row by row. The helpers read that layout directly, without the image kit or a test
 * machine.
 */
#include "data/patterns.h"

#include <gtest/gtest.h>

#include <array>

namespace {

struct TileShape {
  uint16_t rows, cols;
};

// Sizes as the tile table gives them.
constexpr std::array<TileShape, 11> shapes = {{{18, 18},
                                               {14, 14},
                                               {8, 20},
                                               {10, 10},
                                               {6, 18},
                                               {9, 16},
                                               {10, 12},
                                               {8, 8},
                                               {12, 12},
                                               {8, 8},
                                               {6, 10}}};

// Words are stored low byte first: the rows at offset 0, the columns at offset 2.
uint16_t word(std::span<const uint8_t> image, size_t at) {
  return uint16_t(image[at] | (image[at + 1] << 8));
}

// In the 18-column tile 0, pixel (9, 9) is byte 4 + 9 * 18 + 9 = 175.
uint8_t pixel(std::span<const uint8_t> image, uint16_t row, uint16_t col) {
  return image[4 + size_t(row) * word(image, 2) + col];
}

TEST(PatternTiles, HaveTheirSizesAndOnlyColourClasses) {
  for (size_t t = 0; t < shapes.size(); ++t) {
    const auto tile = data::patternTiles[t];
    SCOPED_TRACE("tile " + std::to_string(t));
    ASSERT_EQ(word(tile, 0), shapes[t].rows);
    ASSERT_EQ(word(tile, 2), shapes[t].cols);
    // This has to hold before the pixels are read; for tile 0 it is 4 + 324 = 328 bytes.
    ASSERT_EQ(tile.size(), 4u + shapes[t].rows * shapes[t].cols);
    EXPECT_LE(tile.size() - 4, data::kPatternTileMaxPixels);
    for (size_t i = 4; i < tile.size(); ++i) {
      // Colour classes run from 1 to 13; a 0 would be no class.
      EXPECT_GE(tile[i], 1);
      EXPECT_LE(tile[i], 13);
    }
  }
}

TEST(PatternTiles, KeepTheirPixelsInPlace) {
  const auto& tiles = data::patternTiles;
  EXPECT_EQ(pixel(tiles[0], 9, 9), 0xd);  // the centre of the rings
  EXPECT_EQ(pixel(tiles[0], 17, 17), 2);
  // Corners of a tile that is not square would land elsewhere if rows and columns were swapped.
  EXPECT_EQ(pixel(tiles[2], 0, 19), 2);
  EXPECT_EQ(pixel(tiles[2], 7, 0), 2);
  EXPECT_EQ(pixel(tiles[4], 3, 0), 0xc);
  EXPECT_EQ(pixel(tiles[4], 3, 14), 8);
  EXPECT_EQ(pixel(tiles[9], 6, 6), 9);
  EXPECT_EQ(pixel(tiles[10], 5, 9), 1);
  EXPECT_EQ(pixel(tiles[10], 4, 3), 5);
}

}  // namespace
