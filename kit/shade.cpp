// Light-map shading: every pixel moves along its own 8-shade ramp by the light map's shade.
#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "kit/lines.h"
#include "kit/surface.h"
#include "platform/cost.h"

namespace kit {

namespace {
int32_t shaded(int32_t e, int32_t f) {
  if (e == 0 || f == 0) return e;
  const int32_t base = (e / 8) * 8;
  return std::clamp(e + f % 8 - 4, base, base + 7);
}

#ifdef __SSE2__
// Sixteen pixels at once: within a ramp, e + (f mod 8) - 4 held to the ramp is the ramp's base
// plus its shade (e mod 8) + (f mod 8), which runs 0 to 14, held to 4..11, less 4.
void shade16(uint8_t* pixel, const uint8_t* shade) {
  const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel));
  const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shade));
  const __m128i seven = _mm_set1_epi8(7), zero = _mm_setzero_si128();
  const __m128i sum = _mm_add_epi8(_mm_and_si128(e, seven), _mm_and_si128(f, seven));
  const __m128i held = _mm_min_epu8(_mm_max_epu8(sum, _mm_set1_epi8(4)), _mm_set1_epi8(11));
  const __m128i moved =
      _mm_or_si128(_mm_andnot_si128(seven, e), _mm_sub_epi8(held, _mm_set1_epi8(4)));
  const __m128i keep = _mm_or_si128(_mm_cmpeq_epi8(e, zero), _mm_cmpeq_epi8(f, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel),
                   _mm_or_si128(_mm_and_si128(keep, e), _mm_andnot_si128(keep, moved)));
}
#endif
}  // namespace

void shadeImage(Process& p, FarPtr target, FarPtr lightMap) {
  const Surface t = surfaceOf(p, target);
  const Surface light = surfaceOf(p, lightMap);
  const int32_t rows = t.rows < light.rows ? t.rows : light.rows;
  const int32_t cols = t.cols < light.cols ? t.cols : light.cols;
  if (rows > 0 && t.cols == cols && light.cols == cols) {
    // Both as wide as the shaded area (a bead and its light map): one run of pixels.
    platform::Bytes pixel = t.pixels;
    platform::ConstBytes shade = light.pixels;
    const int32_t n = rows * cols;
    int32_t i = 0;
#ifdef __SSE2__
    for (; i + 16 <= n; i += 16) shade16(pixel + i, shade + i);
#endif
    for (; i < n; ++i) pixel[i] = uint8_t(shaded(pixel[i], shade[i]));
  } else {
    for (int32_t r = 0; r < rows; ++r) {
      platform::Bytes pixel = t.row(r);
      platform::ConstBytes shade = light.row(r);
      for (int32_t j = 0; j < cols; ++j) pixel[j] = uint8_t(shaded(pixel[j], shade[j]));
    }
  }
  p.pc.spend(platform::cost::drawing(uint64_t(rows > 0 && cols > 0 ? rows * cols : 0)));
}

}  // namespace kit
