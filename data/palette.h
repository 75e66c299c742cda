#pragma once
// The palette all four programs load: 256 entries of 6-bit red, green, blue. A colour's ramp is
// index / 8 and its shade index % 8, from dark (0) to light (7), for indices 8..247.
#include <array>
#include <cstdint>

namespace data {

extern const std::array<uint8_t, 768> defaultPalette;

}  // namespace data
