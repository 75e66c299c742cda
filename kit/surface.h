#pragma once
// A pixel area as the drawing loops see it: the first pixel byte, rows and cols. Built once
// per call from a reference (Image or Screen) or from a headerless block and its sizes.
#include <cstdint>

#include "kit/image.h"

namespace kit {

struct Surface {
  platform::Bytes pixels{};
  int32_t rows = 0;
  int32_t cols = 0;
  int32_t stride = 0;  // bytes from a row to the next: cols, but wider in a view of a picture

  Surface() = default;
  Surface(platform::Bytes first, int32_t rowCount, int32_t colCount)
      : pixels(first), rows(rowCount), cols(colCount), stride(colCount) {}
  Surface(platform::Bytes first, int32_t rowCount, int32_t colCount, int32_t rowStride)
      : pixels(first), rows(rowCount), cols(colCount), stride(rowStride) {}

  platform::Bytes row(int32_t r) const { return pixels + r * stride; }
  // The rows x cols part from (top, left), cut to this surface: the part outside it is not in
  // the view (a view that starts above or left of it starts at its edge instead).
  Surface view(int32_t top, int32_t left, int32_t rowCount, int32_t colCount) const {
    const int32_t firstRow = top < 0 ? 0 : top, firstCol = left < 0 ? 0 : left;
    const int32_t lastRow = top + rowCount < rows ? top + rowCount : rows;
    const int32_t lastCol = left + colCount < cols ? left + colCount : cols;
    if (firstRow >= lastRow || firstCol >= lastCol) return {pixels, 0, 0, stride};
    return {row(firstRow) + firstCol, lastRow - firstRow, lastCol - firstCol, stride};
  }
};

// The one clipped copy: source pixel (0, 0) goes to target (row, col), and only what lies in
// both is copied; opaque copies every pixel, transparent keeps the target where the source is
// 0, any other mode copies nothing. Gives the number of pixels the copy went over.
int32_t copySurface(const Surface& source, const Surface& target, int32_t row, int32_t col,
                    int16_t mode);

// A picture never spans more than one 64 KiB segment (rows x cols + 4 <= 65535 for every
// Image). Sizes that claim more, or negative sizes, are cut to what can be meant, so no loop
// can reach past the segment the picture starts in.
inline Surface boundedSurface(platform::Bytes pixels, int32_t rows, int32_t cols) {
  if (rows < 0) rows = 0;
  if (cols < 0) cols = 0;
  if (cols > 0 && rows * int64_t{cols} > 0x10000) rows = 0x10000 / cols;
  return {pixels, rows, cols};
}

inline Surface surfaceOf(Process& p, FarPtr ref) {
  return boundedSurface(pixelsOf(p, ref), imageRows(p, ref), imageCols(p, ref));
}

inline Surface blockSurface(Process& p, FarPtr block, int16_t rows, int16_t cols) {
  return boundedSurface(p.pc.bytes(block), rows, cols);
}

}  // namespace kit
