#pragma once
// Framed panels that open from the centre out and cast a shadow, and the darkening of one
// pixel within its colour ramp.
#include <cstdint>

#include "kit/image.h"
#include "kit/program.h"

namespace kit {

constexpr int16_t kPanelColour = 106;
constexpr int16_t kShadowDepth = 5;
constexpr uint16_t kRevealMs = 300;  // every panel opens in about this time

void darkenPixel(Process& p, FarPtr target, int16_t row, int16_t col);
// rows x cols at (row, col) of the Screen: framed, revealed, then shadowed.
void openPanel(Program& p, int16_t rows, int16_t cols, int16_t row, int16_t col);
// Grows the Image onto the Screen from its centre; mode 0 skips pixels of value 0.
void revealImage(Process& p, FarPtr image, int16_t row, int16_t col, int16_t mode);

}  // namespace kit
