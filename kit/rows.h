#pragma once
// Row loops shared by the copies: a transparent row keeps the target byte wherever the source
// byte is 0. Blocks of 16 (SSE2) or 8 bytes are blended as a whole. A row's tail is one more
// block that overlaps the one before; it is blended from the bytes as they were before the row
// was touched (the overlap comes out the same either way) and stored last, so no load has to
// wait for a store it partly overlaps. Rows shorter than 8 bytes go byte by byte.
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/seam.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kit {

#if !defined(VPC_TARGET_DOS)
inline uint64_t blended8(const uint8_t* target, const uint8_t* source) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  uint64_t s, t;
  std::memcpy(&s, source, 8);
  std::memcpy(&t, target, 8);
  // High bit of each byte set where the source byte is not 0, then spread over the byte.
  const uint64_t nonZero = (((s & kLow7) + kLow7) | s) & kHigh;
  const uint64_t mask = (nonZero - (nonZero >> 7)) | nonZero;
  return (s & mask) | (t & ~mask);
}
#endif

#ifdef __SSE2__
inline __m128i blended16(const uint8_t* target, const uint8_t* source) {
  const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
  const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target));
  const __m128i zero = _mm_cmpeq_epi8(s, _mm_setzero_si128());
  return _mm_or_si128(_mm_andnot_si128(zero, s), _mm_and_si128(zero, t));
}
inline void store16(uint8_t* target, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(target), v);
}
#endif

// One pass of a 5 x 5 dissolve over a 320-byte row: the bytes at the pass's column of every
// cell (firstCol, firstCol + 5, ...) come from the source row. 80 bytes hold five 16-byte
// blocks and sixteen cells, so five masks, one a block, made once a pass, pick them.
#if defined(__GNUC__) && defined(__x86_64__)
// One dissolve row with masked 64-byte stores (AVX-512BW): the target is not read. Only where
// avx512Dissolve() says the CPU has them.
void dissolveRowAvx512(uint8_t* to, const uint8_t* from, const uint64_t* blockMasks);
bool avx512Dissolve();
#endif

class DissolveColumns {
 public:
  explicit DissolveColumns(int firstCol) : firstCol_(firstCol) {
#if defined(__GNUC__) && defined(__x86_64__)
    // A column outside 0..4 matches no byte, as with the 16-byte masks: the sixth, empty set.
    blockMasks_ = kBlockMasks[firstCol >= 0 && firstCol < 5 ? size_t(firstCol) : 5].data();
#endif
#ifdef __SSE2__
    for (int block = 0; block < 5; ++block) {
      alignas(16) uint8_t bytes[16];
      for (int j = 0; j < 16; ++j) bytes[j] = (block * 16 + j) % 5 == firstCol ? 0xFF : 0;
      mask_[block] = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
    }
#endif
  }
#if defined(VPC_TARGET_DOS)
  // From far memory or from the program's own data.
  template <typename From>
  void copyRow(platform::Bytes to, From from) const {
    for (int c = firstCol_; c < 320; c += 5) to[c] = from[c];
  }
#else
  void copyRow(uint8_t* to, const uint8_t* from) const {
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool masked = avx512Dissolve();
    if (masked) {
      dissolveRowAvx512(to, from, blockMasks_);
      return;
    }
#endif
    copyRowPortable(to, from);
  }
  // The same without the masked stores.
  void copyRowPortable(uint8_t* to, const uint8_t* from) const {
#ifdef __SSE2__
    for (int at = 0; at < 320; at += 80) {
      for (int block = 0; block < 5; ++block) {
        const auto* s = reinterpret_cast<const __m128i*>(from + at + block * 16);
        auto* t = reinterpret_cast<__m128i*>(to + at + block * 16);
        _mm_storeu_si128(t, _mm_or_si128(_mm_and_si128(mask_[block], _mm_loadu_si128(s)),
                                         _mm_andnot_si128(mask_[block], _mm_loadu_si128(t))));
      }
    }
#else
    for (int c = firstCol_; c < 320; c += 5) to[c] = from[c];
#endif
  }
#endif

 private:
  int firstCol_;
#if defined(__GNUC__) && defined(__x86_64__)
  // Per 64 bytes of the row (64 is 4 mod 5: five masks), for each first column 0..4.
  static constexpr auto kBlockMasks = [] {
    std::array<std::array<uint64_t, 5>, 6> masks{};
    for (int first = 0; first < 5; ++first) {
      for (int block = 0; block < 5; ++block) {
        for (int j = 0; j < 64; ++j) {
          if ((block * 64 + j) % 5 == first)
            masks[size_t(first)][size_t(block)] |= uint64_t{1} << j;
        }
      }
    }
    return masks;
  }();
  const uint64_t* blockMasks_;
#endif
#ifdef __SSE2__
  __m128i mask_[5];
#endif
};

inline void blendRow(platform::Bytes target, platform::ConstBytes source, int32_t n) {
#ifdef __SSE2__
  if (n >= 16) {
    const __m128i tail = blended16(target + n - 16, source + n - 16);
    for (int32_t i = 0; i < n - 16; i += 16) store16(target + i, blended16(target + i, source + i));
    store16(target + n - 16, tail);
    return;
  }
  if (n >= 8) {
    // Two overlapping 8-byte halves (0..7 and n-8..n-1) blended as one 16-byte block: the
    // rows of a 15 x 15 bead stamp take this path.
    const __m128i s =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + n - 8)));
    const __m128i t =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(target)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(target + n - 8)));
    const __m128i zero = _mm_cmpeq_epi8(s, _mm_setzero_si128());
    const __m128i v = _mm_or_si128(_mm_andnot_si128(zero, s), _mm_and_si128(zero, t));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(target), v);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(target + n - 8), _mm_unpackhi_epi64(v, v));
    return;
  }
#endif
#if !defined(VPC_TARGET_DOS)
  if (n >= 8) {
    const uint64_t tail = blended8(target + n - 8, source + n - 8);
    for (int32_t i = 0; i < n - 8; i += 8) {
      const uint64_t v = blended8(target + i, source + i);
      std::memcpy(target + i, &v, 8);
    }
    std::memcpy(target + n - 8, &tail, 8);
    return;
  }
#endif
  for (int32_t i = 0; i < n; ++i) {
    if (source[i] != 0) target[i] = source[i];
  }
}

}  // namespace kit
