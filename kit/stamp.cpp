#include "kit/stamp.h"

#include "kit/rows.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef VPC_HAVE_AVX512_STAMP
#include <immintrin.h>
#endif

namespace kit {

namespace {
constexpr int kScreenStride = 320;
}

void stampBeadPortable(platform::ConstBytes from, platform::Bytes to) {
  for (int r = 0; r < kStampSize; ++r, from += kStampSize, to += kScreenStride) {
    for (int c = 0; c < kStampSize; ++c) {
      if (from[c] != 0) to[c] = from[c];
    }
  }
}

#ifdef __SSE2__
// A source row is read as the 16 bytes ending with it (the byte before it is the row above, or
// the Image header) and moved down one lane, so its 16th lane is 0 and keeps the target's
// byte; the result is written as two 8-byte halves (0..7 and 7..14), so no byte outside the
// row is written.
void stampBeadSse2(const uint8_t* from, uint8_t* to) {
  for (int r = 0; r < kStampSize; ++r, from += kStampSize, to += kScreenStride) {
    const __m128i s =
        _mm_srli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from - 1)), 1);
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
    const __m128i zero = _mm_cmpeq_epi8(s, _mm_setzero_si128());
    const __m128i v = _mm_or_si128(_mm_andnot_si128(zero, s), _mm_and_si128(zero, t));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), v);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + 7), _mm_srli_si128(v, 7));
  }
}
#endif

#ifdef VPC_HAVE_AVX512_STAMP
// Three instructions a row: a load of the row's 15 bytes, the mask of its nonzero ones, a
// store of those. No target byte is read, so a stamp never waits on the one before it that
// overlaps it.
__attribute__((target("avx512bw,avx512vl"))) void stampBeadAvx512(const uint8_t* from,
                                                                  uint8_t* to) {
  constexpr __mmask16 kRow = 0x7FFF;
#pragma GCC unroll 15
  for (int r = 0; r < kStampSize; ++r) {
    const __m128i s = _mm_maskz_loadu_epi8(kRow, from + r * kStampSize);
    _mm_mask_storeu_epi8(to + r * kScreenStride, _mm_test_epi8_mask(s, s), s);
  }
}

bool avx512Stamps() {
  return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
}

__attribute__((target("avx512bw"))) void dissolveRowAvx512(uint8_t* to, const uint8_t* from,
                                                           const uint64_t* blockMasks) {
  for (int block = 0; block < 5; ++block) {
    _mm512_mask_storeu_epi8(to + block * 64, blockMasks[block],
                            _mm512_loadu_si512(from + block * 64));
  }
}

bool avx512Dissolve() {
  return __builtin_cpu_supports("avx512bw");
}
#else
bool avx512Stamps() {
  return false;
}
#endif
#if defined(__GNUC__) && defined(__x86_64__) && !defined(VPC_HAVE_AVX512_STAMP)
#error "the masked dissolve rows are built with the masked stamps"
#endif

}  // namespace kit
