#pragma once
// The interrupt controller: which lines are in service, and the end-of-interrupt command that
// handlers write to port 20h. IRQ 0 (the timer) comes before IRQ 1 (the keyboard); a line is
// raised only while neither it nor a line before it is in service.
#include <cstdint>

namespace machine {

class Pic {
 public:
  static bool decodes(uint16_t port) { return port == 0x20; }
  void out(uint16_t port, uint8_t value) {
    if (port == 0x20 && value == 0x20) endOfInterrupt();
  }
  void reset() { inService_ = 0; }

  bool mayRaise(uint8_t irq) const { return (inService_ & ((2u << irq) - 1)) == 0; }
  void raise(uint8_t irq) { inService_ |= uint8_t(1u << irq); }
  // The highest-priority line in service ends (the lowest set bit).
  void endOfInterrupt() { inService_ &= uint8_t(inService_ - 1); }
  bool anyInService() const { return inService_ != 0; }

 private:
  uint8_t inService_ = 0;  // bit n: IRQ n being handled
};

}  // namespace machine
