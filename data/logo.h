#pragma once
// The logo: a 20 x 30 Image (rows, cols, then the pixels) for the program's constant data.
// Generated at build time from data/art/logo.txt.
#include <array>
#include <cstdint>

namespace data {

constexpr uint16_t logoRows = 20;
constexpr uint16_t logoCols = 30;
extern const std::array<uint8_t, 4 + logoRows * logoCols> logoImage;

}  // namespace data
