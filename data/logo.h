#pragma once
// The logo: a 20 x 30 Image (rows, cols, then the pixels) for the program's constant data.
// Generated at build time from data/art/logo.txt.
#include <array>
#include <cstdint>

namespace data {

constexpr uint16_t kLogoRows = 20;
constexpr uint16_t kLogoCols = 30;
extern const std::array<uint8_t, 4 + kLogoRows * kLogoCols> logoImage;

}  // namespace data
