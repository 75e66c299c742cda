// HOLD TEXT|GRAPHICS|DISK T: holds the machine for T ticks in a way the saver must respect or
// not, then writes HOLD.TXT: "activations A" (ACTTEST's, through vector 65h, during the hold).
// TEXT waits in text mode; GRAPHICS waits in mode 13h; DISK calls the BIOS disk reset (INT 13h
// function 00h) on every tick, as a program working with the disk does (DOSBox's DOS reads
// mounted drives without INT 13h, so a file read would not show).
#include "dos/rig/args.h"
#include "dos/rig/report.h"

extern "C" int dosMain(uint16_t psp) {
  const rig::Words w = rig::splitTail(dos::commandTail(psp));
  uint32_t ticks = 0;
  const char kind = w.count == 2 ? w.word[0][0] : 0;
  if ((kind != 'T' && kind != 'G' && kind != 'D') || !rig::parseDecimal(w.word[1], ticks)) {
    dos::printString("usage: HOLD TEXT|GRAPHICS|DISK T   (T ticks)\r\n$");
    return 2;
  }
  const uint32_t count = dos::getVector(0x65);
  if (count == 0) {
    dos::printString("HOLD: ACTTEST is not loaded\r\n$");
    return 1;
  }
  dos::Regs r;
  if (kind == 'G') {
    r.ax = 0x0013;
    dos::interrupt<0x10>(r);
  }
  const uint16_t before = dos::peek16(uint16_t(count >> 16), uint16_t(count));
  const uint16_t start = dos::peek16(0x40, 0x6C);
  uint16_t last = start;
  while (uint16_t(dos::peek16(0x40, 0x6C) - start) < ticks) {
    asm volatile("hlt");
    const uint16_t now = dos::peek16(0x40, 0x6C);
    if (kind == 'D' && now != last) {
      r = {};
      r.ax = 0x0000;
      r.dx = 0x0000;  // drive A:
      dos::interrupt<0x13>(r);
    }
    last = now;
  }
  const uint16_t activations =
      uint16_t(dos::peek16(uint16_t(count >> 16), uint16_t(count)) - before);
  if (kind == 'G') {
    r = {};
    r.ax = 0x0003;
    dos::interrupt<0x10>(r);
  }
  rig::Report report;
  report.add("activations ");
  report.addNumber(activations);
  report.add("\r\n");
  return report.writeTo("HOLD.TXT") ? 0 : 1;
}
