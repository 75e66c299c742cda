#pragma once
// The maker's emblem as strokes for the banner to trace, and the three sparkles it traces with.
#include <array>
#include <cstdint>

namespace data {

// Points (row, column): a stroke is its start point and its further points; a single 0 where
// a row is expected lifts the pen (the next point starts a stroke); 0, 0 ends the table. No
// point lies in row 0.
extern const std::array<int16_t, 283> emblemPath;

// Three headerless 5 x 5 blocks of palette indices, row by row; 0 is not drawn.
extern const std::array<std::array<uint8_t, 25>, 3> sparkleSprites;

}  // namespace data
