#pragma once
// The figures' bead stamp: a 15 x 15 transparent copy wholly on the Screen, with fixed strides
// and no clipping. The variants give the same bytes; stampBead picks the one the CPU runs best.
#include <cstdint>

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

}  // namespace kit
