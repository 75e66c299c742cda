#pragma once
// The figures' bead stamp: a 15 x 15 transparent copy wholly on the Screen, with fixed strides
// and no clipping. The variants give the same bytes; stampBead picks the one the CPU runs best.
#include <cstdint>

#include "kit/image.h"
#include "platform/cost.h"
#include "platform/seam.h"

namespace kit {

constexpr int kStampSize = 15;

// `from` is a bead's first pixel (rows of 15 bytes, behind its Image header); `to` the Screen
// byte of its top left corner, rows 320 bytes apart. Only the bytes under nonzero bead pixels
// are written.
void stampBeadPortable(platform::ConstBytes from, platform::Bytes to);
#ifdef __SSE2__
void stampBeadSse2(const uint8_t* from, uint8_t* to);
#endif
// Masked loads and stores (AVX-512BW/VL): nothing outside the bead is read, the target is not
// read at all. Only where avx512Stamps() says the CPU has them.
#if defined(__GNUC__) && defined(__x86_64__)
#define VPC_HAVE_AVX512_STAMP 1
void stampBeadAvx512(const uint8_t* from, uint8_t* to);
#endif
bool avx512Stamps();

inline void stampBead(platform::ConstBytes from, platform::Bytes to) {
#ifdef VPC_HAVE_AVX512_STAMP
  static const bool masked = avx512Stamps();
  if (masked) {
    stampBeadAvx512(from, to);
    return;
  }
#endif
#ifdef __SSE2__
  stampBeadSse2(from, to);
#else
  stampBeadPortable(from, to);
#endif
}

// A 15 x 15 Image: its two header words read as one, where the header does not wrap within
// its segment.
inline bool isBead(Process& p, FarPtr source) {
  if (source.offset > 0xFFFF - 3) {
    return imageRows(p, source) == kStampSize && imageCols(p, source) == kStampSize;
  }
  constexpr uint32_t kBeadHeader = uint32_t{kStampSize} | uint32_t{kStampSize} << 16;
  return p.pc.read32(source) == kBeadHeader;
}

// What a bead stamp costs: one drawing call of 15 x 15 pixels.
constexpr uint64_t kStampNanos = platform::cost::drawing(kStampSize * kStampSize);

// A bead wholly on the Screen, stamped at (row, col) as copyImage transparent onto the Screen
// draws it, its cost not yet spent; false (and nothing done) for any other Image or place.
// Two compares clip it.
inline bool stampBeadUnspent(Process& p, FarPtr image, int16_t row, int16_t col) {
  constexpr uint16_t kLastRow = kScreenRows - kStampSize, kLastCol = kScreenCols - kStampSize;
  if (uint16_t(row) > kLastRow || uint16_t(col) > kLastCol || isScreen(image) ||
      !isBead(p, image)) {
    return false;
  }
  stampBead(pixelsOf(p, image), pixelsOf(p, kScreen) + row * kScreenCols + col);
  return true;
}

// copyImage(p, image, kScreen, row, col, transparent), a bead inline, but for the spending:
// returns the machine time still to spend for it (0 where copyImage drew and spent).
inline uint64_t stampOnScreenUnspent(Process& p, FarPtr image, int16_t row, int16_t col) {
  if (stampBeadUnspent(p, image, row, col)) return kStampNanos;
  copyImage(p, image, kScreen, row, col, transparent);
  return 0;
}

}  // namespace kit
