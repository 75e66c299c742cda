// PITFAST N: timer channel 0 runs N times faster (divisor 65536 / N, N from 1 to 64), so
// the BIOS tick, INT 08h and INT 1Ch come N times as often: a minute of a resident
// program's tick counting passes in 60 / N seconds. Nothing else changes: every tick is a
// whole ordinary tick through the BIOS handler, with the frames a program sees on any PC.
// PITFAST 1 puts the standard rate back. (A program that reloads channel 0 itself, as the
// package's programs do at their end, also puts it back.)
#include "dos/rig/args.h"

extern "C" int dosMain(uint16_t psp) {
  const rig::Words w = rig::splitTail(dos::commandTail(psp));
  uint32_t factor = 0;
  if (w.count != 1 || !rig::parseDecimal(w.word[0], factor) || factor < 1 || factor > 64) {
    dos::printString("usage: PITFAST N   (timer ticks N times faster, N from 1 to 64)\r\n$");
    return 2;
  }
  const uint16_t divisor = uint16_t(65536u / factor);  // 1 gives 0, which the PIT takes as 65536
  asm volatile("cli");
  dos::outPort(0x43, 0x36);  // channel 0, low then high byte, mode 3, binary
  dos::outPort(0x40, uint8_t(divisor));
  dos::outPort(0x40, uint8_t(divisor >> 8));
  asm volatile("sti");
  return 0;
}
