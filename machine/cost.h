#pragma once
// What work cost on the reference PC the package was made for: a 386 of about 25 MHz with an
// ISA VGA card and a hard disk of the time. Drawing and BIOS and DOS calls spend machine time
// at these rates (Machine::spend), so speed "9" looks as it did then and a busy guest still
// sees time pass. Figures are in nanoseconds of the reference PC.
#include <cstdint>

namespace machine::cost {

// A drawing call: the call, its arguments and the clipping, once per call.
constexpr uint64_t kDrawCallNanos = 10000;
// One pixel of a row-wise operation (copy, fill, test, shade, recolour): a few instructions a
// byte and a write over the ISA bus.
constexpr uint64_t kPixelNanos = 1100;
// One pixel placed on its own (a line's step, a dissolve's grain): its address is worked out
// anew for every pixel.
constexpr uint64_t kSpotPixelNanos = 3000;

constexpr uint64_t drawing(uint64_t pixels) {
  return kDrawCallNanos + pixels * kPixelNanos;
}
constexpr uint64_t spots(uint64_t pixels) {
  return kDrawCallNanos + pixels * kSpotPixelNanos;
}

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
