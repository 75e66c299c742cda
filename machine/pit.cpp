/*
 * Answers the timer's port accesses, deriving channel 0's count from the time passed in. A count
 * is read as low byte then high byte of one latched value, so both halves belong to the same
 * moment.
 */
#include "machine/pit.h"

#include "machine/clock.h"

namespace machine {

uint16_t Pit::channel0Count(uint64_t now) {
  // A tick starts at 65536, which the 16-bit cast turns into 0.
  return uint16_t(kTickCounts - now % kTickCounts);
}

void Pit::latch(uint64_t now) {
  latch_ = channel0Count(now);
  latched_ = true;
  readLowNext_ = true;
}

uint8_t Pit::in(uint16_t port, uint64_t now) {
  if (port == 0x61) return speakerPort_;
  if (port != 0x40) return 0xFF;
  // A read without a latch command latches by itself; the high byte ends the latch.
  if (!latched_) latch(now);
  const uint8_t v = readLowNext_ ? uint8_t(latch_) : uint8_t(latch_ >> 8);
  if (!readLowNext_) latched_ = false;
  readLowNext_ = !readLowNext_;
  return v;
}

void Pit::out(uint16_t port, uint8_t value, uint64_t now) {
  switch (port) {
    case 0x40:
      if (lowByteNext_) {
        reload_ = uint16_t((reload_ & 0xFF00) | value);
      } else {
        reload_ = uint16_t((reload_ & 0x00FF) | (value << 8));
      }
      lowByteNext_ = !lowByteNext_;
      break;
    case 0x43:
      if ((value & 0xC0) == 0) {  // channel 0
        if ((value & 0x30) == 0) {
          latch(now);
        } else {
          control_ = value;
          // A new control word restarts the pair, so the next write to port 40h is the low byte.
          lowByteNext_ = true;
        }
      }
      break;
    case 0x61:
      speakerPort_ = value;
      break;
    default:
      break;
  }
}

}  // namespace machine
