/*
 * Packs each DAC entry's three consecutive components into one 0xRRGGBB value: 63, 0, 0 becomes
 * 0xFF0000.
 */
#include "host/render/palette.h"

namespace host::render {

RgbPalette rgbPalette(const machine::Vga::Dac& dac) {
  RgbPalette out{};
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = uint32_t{expandDacComponent(dac[i * 3])} << 16 |
             uint32_t{expandDacComponent(dac[i * 3 + 1])} << 8 | expandDacComponent(dac[i * 3 + 2]);
  }
  return out;
}

}  // namespace host::render
