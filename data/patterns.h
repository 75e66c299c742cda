#pragma once
// The eleven pattern tiles of the figures, each an Image (rows, cols, then the pixels) whose
// pixels are colour classes 1 to 13.
#include <array>
#include <cstdint>
#include <span>

namespace data {

constexpr int16_t kPatternTileCount = 11;
constexpr uint16_t kPatternTileMaxPixels = 18 * 18;

extern const std::array<std::span<const uint8_t>, kPatternTileCount> patternTiles;

}  // namespace data
