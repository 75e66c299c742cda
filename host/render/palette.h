#pragma once
// The DAC's 6-bit components as the 8-bit colours a host shows.
#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/vga.h"

namespace host::render {

// 0xRRGGBB for each of the 256 DAC entries.
using RgbPalette = std::array<uint32_t, 256>;

// 6 bits to 8 by repeating the top bits, so 0 stays 0 and 63 becomes 255.
constexpr uint8_t expandDacComponent(uint8_t v) {
  v &= 63;
  return uint8_t((v << 2) | (v >> 4));
}

RgbPalette rgbPalette(const machine::Vga::Dac& dac);

constexpr uint8_t redOf(uint32_t rgb) {
  return uint8_t(rgb >> 16);
}
constexpr uint8_t greenOf(uint32_t rgb) {
  return uint8_t(rgb >> 8);
}
constexpr uint8_t blueOf(uint32_t rgb) {
  return uint8_t(rgb);
}

}  // namespace host::render
