// Millisecond delay, BIOS wait and the tick count.
#include "platform/dos_call.h"
#include "platform/services.h"

namespace platform {

namespace {
constexpr uint32_t kCountsPerMs = 1193;

// Ticks and the count timer channel 0 has run down within the current tick, as one number.
// A tick may come between the latch and the read of the tick count (the port accesses let
// interrupts in); the two would then belong to different ticks, so the read is repeated until
// the tick count is the same before and after the latch.
uint32_t timerPosition(Process& p) {
  for (;;) {
    const uint32_t ticksBefore = p.pc.read32(kBiosTickCount);
    outPort(p, 0x43, 0x00);  // latch channel 0
    const uint8_t low = inPort(p, 0x40);
    const uint8_t high = inPort(p, 0x40);
    const uint16_t remaining = uint16_t(low | (high << 8));
    const uint32_t ticks = p.pc.read32(kBiosTickCount);
    if (ticks == ticksBefore) return ticks * 65536u + uint16_t(0u - remaining);
  }
}
}  // namespace

void delayMs(Process& p, uint16_t ms) {
  // The guest sees a busy wait on the timer; the host idles through it rather than spinning.
  const uint32_t start = timerPosition(p);
  const uint32_t wanted = uint32_t{ms} * kCountsPerMs;
  for (;;) {
    const uint32_t elapsed = timerPosition(p) - start;
    if (elapsed >= wanted) return;
    p.pc.idle(wanted - elapsed);
  }
}

uint32_t tickCount(Process& p) {
  Regs r;
  r.setAh(0x00);
  r = p.pc.interrupt(0x1A, r);
  return (uint32_t{r.cx} << 16) | r.dx;
}

}  // namespace platform
