// The animation's random numbers: a rotating seed stirred with the BIOS tick count.
#include "kit/arith.h"
#include "platform/services.h"

namespace kit {

int16_t randomIn(platform::Process& p, int16_t low, int16_t high) {
  const uint32_t ticks = platform::tickCount(p);
  uint16_t s = uint16_t((p.randomSeed << 1) | (p.randomSeed >> 15));
  s = uint16_t((s & 0xFF00) | uint8_t((s & 0xFF) + (s >> 8)));
  s = uint16_t(s + uint16_t(ticks >> 16) + uint16_t(ticks));
  p.randomSeed = s;
  // The range is unsigned. Its low 16 bits are 0 only when it holds 65536 values (the whole
  // 16-bit range), where the division would fault; it is then taken as the 65536 it is.
  const uint16_t range16 = uint16_t(high - low + 1);
  const uint32_t range = range16 == 0 ? 0x10000u : range16;
  return int16_t(uint16_t(low + s % range));
}

}  // namespace kit
