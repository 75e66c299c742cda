#pragma once
// A pixel area as the drawing loops see it: the first pixel byte, rows and cols. Built once
// per call from a reference (Image or Screen) or from a headerless block and its sizes.
#include <cstdint>

#include "kit/image.h"

namespace kit {

struct Surface {
  uint8_t* pixels = nullptr;
  int32_t rows = 0;
  int32_t cols = 0;
  uint8_t* row(int32_t r) const { return pixels + r * cols; }
};

// A picture never spans more than one 64 KiB segment (rows x cols + 4 <= 65535 for every
// Image). Sizes that claim more, or negative sizes, are cut to what can be meant, so no loop
// can reach past the segment the picture starts in.
inline Surface boundedSurface(uint8_t* pixels, int32_t rows, int32_t cols) {
  if (rows < 0) rows = 0;
  if (cols < 0) cols = 0;
  if (cols > 0 && rows * int64_t{cols} > 0x10000) rows = 0x10000 / cols;
  return {pixels, rows, cols};
}

inline Surface surfaceOf(Process& p, FarPtr ref) {
  return boundedSurface(pixelsOf(p, ref), imageRows(p, ref), imageCols(p, ref));
}

inline Surface blockSurface(Process& p, FarPtr block, int16_t rows, int16_t cols) {
  return boundedSurface(p.m.memory().at(block), rows, cols);
}

}  // namespace kit
