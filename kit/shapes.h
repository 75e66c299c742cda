#pragma once
// The line and span drawing underneath drawLine, fillTrapezoid and fillRect, on 32-bit
// coordinates so that clipping far-off end points cannot wrap.
#include <cstdint>

#include "kit/surface.h"

namespace kit {

// Coordinates are 16-bit signed, so no pixel beyond row or column 32767 can be meant.
inline Surface shapeSurface(Process& p, FarPtr ref) {
  return surfaceOf(p, ref).view(0, 0, 0x7FFF, 0x7FFF);
}

void traceLine(const Surface& target, uint8_t colour, int32_t r1, int32_t c1, int32_t r2,
               int32_t c2);
void fillQuad(const Surface& target, uint8_t colour, int32_t r1, int32_t L1, int32_t R1, int32_t r2,
              int32_t L2, int32_t R2);

}  // namespace kit
