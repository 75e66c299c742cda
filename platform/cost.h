#pragma once
// What drawing cost on the reference PC the package was made for: a 386 of about 25 MHz with
// an ISA VGA card. The kit's drawing calls spend machine time at these rates through the
// target (Target::spend), so speed "9" looks in vornapc as it did then; on a real PC the work
// takes its own time and spend does nothing. Figures are in nanoseconds of the reference PC.
#include <cstdint>

namespace platform::cost {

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

}  // namespace platform::cost
