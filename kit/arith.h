#pragma once
// 16-bit integer geometry: degree sine and cosine, rounded multiply-divide, small helpers, the
// key sort, the random generator and the few text operations.
#include <cstdint>

#include "platform/process.h"

namespace kit {

int16_t sinDeg(int16_t angle);
int16_t cosDeg(int16_t angle);
// Inline: the figures call these thousands of times a scene, mostly with the constant 100.
inline int16_t roundDiv(int32_t dividend, int16_t divisor) {
  const uint32_t n = dividend < 0 ? 0u - uint32_t(dividend) : uint32_t(dividend);
  const uint32_t d = divisor < 0 ? uint32_t(-int32_t{divisor}) : uint32_t(divisor);
  uint32_t q = 999999;
  if (d != 0) {
    q = n / d;
    const uint32_t r = n % d;
    if (2 * r >= d) q = q + 1;
  }
  if ((dividend < 0) != (divisor < 0)) q = 0u - q;
  // The low 16 bits: a zero divisor gives 16959, or -16959 for a negative dividend.
  return int16_t(uint16_t(q));
}

inline int16_t mulDiv(int16_t a, int16_t b, int16_t c) {
  return roundDiv(int32_t{a} * b, c);
}

// mulDiv(i, numerator, divisor) for i = 1, 2, 3 ... in turn, for a divisor above 0: i x
// |numerator| is kept as a quotient and a remainder of the divisor, so a step is a few
// additions, with no division and no branch on the signs or the carry (the figures make their
// path's product tables with it, a few hundred values a scene).
class MulDivSteps {
 public:
  MulDivSteps(int16_t numerator, int16_t divisor)
      : divisor_(uint32_t(divisor)), negative_(numerator < 0 ? ~0u : 0u) {
    const uint32_t magnitude = numerator < 0 ? uint32_t(-int32_t{numerator}) : uint32_t(numerator);
    whole_ = magnitude / divisor_;
    part_ = magnitude % divisor_;
  }
  int16_t next() {
    const uint32_t remainder = remainder_ + part_;  // both below the divisor
    const uint32_t carry = remainder >= divisor_ ? 1u : 0u;
    remainder_ = remainder - (divisor_ & (0u - carry));
    quotient_ += whole_ + carry;
    const uint32_t rounded = quotient_ + (2 * remainder_ >= divisor_ ? 1u : 0u);
    return int16_t(uint16_t((rounded ^ negative_) - negative_));  // the low 16 bits, signed
  }

 private:
  uint32_t divisor_;
  uint32_t negative_;  // all ones for a negative numerator
  uint32_t whole_ = 0, part_ = 0;
  uint32_t quotient_ = 0, remainder_ = 0;
};

// Inline, as mulDiv: the figures take them for every line of beads.
inline int16_t absValue(int16_t x) {
  // Low 16 bits: -32768 stays -32768. Without a branch: a line's direction follows no pattern.
  const auto negative = uint16_t(x < 0 ? 0xFFFF : 0);
  return int16_t(uint16_t((uint16_t(x) ^ negative) - negative));
}
inline int16_t maxOf(int16_t a, int16_t b) {
  return a > b ? a : b;
}
int16_t signOf(int16_t x);
int16_t minOf(int16_t a, int16_t b);
// Companion arrays may be null.
int16_t sortKeys(int16_t* keys, int16_t* companionA, int16_t* companionB, int16_t count,
                 int16_t dropDuplicates);
int16_t randomIn(platform::Process& p, int16_t low, int16_t high);
int16_t stringLength(const char* text);
int16_t sameText(const char* a, const char* b, int16_t n);
int16_t containsText(const char* needle, const char* haystack);
// buffer holds at least 83 bytes.
int16_t readTextLine(platform::Process& p, uint16_t file, char* buffer);

}  // namespace kit
