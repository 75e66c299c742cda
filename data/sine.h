#pragma once
// Sine of 0..90 degrees in hundredths.
#include <array>
#include <cstdint>

namespace data {

extern const std::array<int8_t, 91> sineTable;

}  // namespace data
