#pragma once
// What BIOS and DOS calls cost on the reference PC the package was made for: a 386 of about
// 25 MHz with an ISA VGA card and a hard disk of the time. They spend machine time at these
// rates (Machine::spend), so a busy guest still sees time pass; the drawing calls' rates are
// the platform's (platform/cost.h). Figures are in nanoseconds of the reference PC.
#include <cstdint>

namespace machine::cost {

// A software interrupt (INT n with function AH) made from guest code, the handler's own work
// included; the time a wait waits and the disk accesses DOS makes (INT 13h) come on top.
// Inline: every key poll spends it.
constexpr uint64_t serviceNanos(uint8_t n, uint8_t ah) {
  switch (n) {
    case 0x10:  // video BIOS: a mode set clears and reloads the DAC; a scroll moves the page
      if (ah == 0x00) return 20'000'000;
      if (ah == 0x06 || ah == 0x07) return 1'500'000;
      return 40'000;
    case 0x13:  // a sector of the hard disk, as a caching controller gives it on average
      return 5'000'000;
    case 0x16:  // keyboard status or read
      return 6'000;
    case 0x1A:
    case 0x15:
      return 10'000;
    case 0x21:  // DOS: its dispatch, the function and its checks; files add the disk
      return 60'000;
    default:
      return 10'000;
  }
}

}  // namespace machine::cost
