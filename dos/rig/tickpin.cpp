// TICKPIN N: stays resident and answers BIOS time of day (INT 1Ah function 00h) with N ticks,
// always, so that random numbers drawn from it repeat from run to run (vornapc's --pin-ticks
// N does the same). The tick count at 0040:006C itself keeps running: delays, waits and the
// resident saver's tick counting go on as usual. Other INT 1Ah functions go to the BIOS.
#include "dos/rig/args.h"
#include "dos/runtime/hook.h"

VPC_DOS_HOOK(tickpinEntry, tickpinTimeOfDay);

namespace {
// The pinned count lives in the resident data group: set once at start, read by the hook.
uint32_t pinnedTicks;
}  // namespace

extern "C" int tickpinTimeOfDay(dos::HookFrame& f) {
  if (f.ah() != 0x00) return 1;
  f.setCx(uint16_t(pinnedTicks >> 16));
  f.setDx(uint16_t(pinnedTicks));
  f.setAx(uint16_t(f.eax & 0xFF00));  // AL 0: midnight has not passed
  return 0;
}

extern "C" int dosMain(uint16_t psp) {
  const rig::Words w = rig::splitTail(dos::commandTail(psp));
  uint32_t ticks = 0;
  if (w.count != 1 || !rig::parseDecimal(w.word[0], ticks) || ticks >= 0x1800B0) {
    dos::printString("usage: TICKPIN N   (time of day always N ticks, N below 1573040)\r\n$");
    return 2;
  }
  pinnedTicks = ticks;
  dos::writeCode32(tickpinEntry_previous, dos::getVector(0x1A));
  dos::setVector(0x1A, dos::farPointer(dos::codeSegment(),
                                       uint16_t(reinterpret_cast<uintptr_t>(tickpinEntry))));
  dos::keepResident(dos::residentParagraphs(psp), 0);
}
