#pragma once
// The rounded multiply-divide on 32-bit operands, for the clipping of lines and trapezoids:
// the difference of two 16-bit coordinates needs 17 bits, and a slope of 128 columns a row or
// more does not fit a 16-bit fixed-point step. Whenever mulDiv's operands and result fit in
// 16 bits, the two give the same value.
#include <cstdint>

namespace kit {

inline int32_t mulDivWide(int32_t a, int32_t b, int32_t c) {
  const int64_t product = int64_t{a} * b;
  const uint64_t n = product < 0 ? uint64_t(-product) : uint64_t(product);
  const uint64_t d = c < 0 ? uint64_t(-int64_t{c}) : uint64_t(c);
  uint64_t q = 999999;  // as roundDiv, for a zero divisor
  if (d != 0) {
    q = n / d;
    if (2 * (n % d) >= d) ++q;
  }
  const bool negative = (product < 0) != (c < 0);
  return int32_t(negative ? -int64_t(q) : int64_t(q));
}

}  // namespace kit
