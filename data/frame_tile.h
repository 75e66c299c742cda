#pragma once
// The panel frame tile: a 12 x 12 Image (rows, cols, then the pixels). Its quarters are a
// corner piece (top-left), horizontal stripes (top-right), vertical stripes (bottom-left) and
// an empty piece (bottom-right).
#include <array>
#include <cstdint>

namespace data {

constexpr uint16_t kFrameTileRows = 12;
constexpr uint16_t kFrameTileCols = 12;
extern const std::array<uint8_t, 4 + kFrameTileRows * kFrameTileCols> frameTile;

}  // namespace data
