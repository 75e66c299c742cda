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
uint64_t serviceNanos(uint8_t n, uint8_t ah);

}  // namespace machine::cost
