#pragma once
// The timer chip: channel 0 as programs program and read it through ports 40h and 43h, and the
// speaker bits of port 61h. The tick runs at divisor 65536 whatever is reloaded: a reload is
// kept as state only (no program of the package changes the rate), and no sound is made.
#include <cstdint>

namespace machine {

class Pit {
 public:
  static bool decodes(uint16_t port) { return port == 0x40 || port == 0x43 || port == 0x61; }
  // `now` is machine time in PIT counts: what channel 0 counts down from.
  uint8_t in(uint16_t port, uint64_t now);
  void out(uint16_t port, uint8_t value, uint64_t now);
  void reset() { *this = Pit{}; }

  uint16_t reload() const { return reload_; }  // 0 = 65536
  uint8_t speakerPort() const { return speakerPort_; }
  // Channel 0's count at `now`: 65536 down to 1 over each tick.
  static uint16_t channel0Count(uint64_t now);

 private:
  void latch(uint64_t now);

  uint8_t control_ = 0;
  uint16_t reload_ = 0;
  bool lowByteNext_ = true;
  uint16_t latch_ = 0;
  bool latched_ = false;
  bool readLowNext_ = true;
  uint8_t speakerPort_ = 0;
};

}  // namespace machine
