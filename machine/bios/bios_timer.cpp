// Timer tick, time of day and the microsecond wait.
#include "machine/bios/bios.h"
#include "machine/bios/parts.h"

namespace machine {

namespace {
void timerInterrupt(bios::Board& m) {
  // Three words of its own on the stack when it issues INT 1Ch, as the PC BIOS has.
  m.push16(m.regs().ax);
  m.push16(m.regs().dx);
  m.push16(m.regs().ds);
  Memory& mem = m.memory();
  uint32_t ticks = mem.read32(bda::kTickCount) + 1;
  if (ticks >= bda::kTicksPerDay) {
    ticks = 0;
    mem.write8(bda::kMidnightFlag, 1);
  }
  mem.write32(bda::kTickCount, ticks);
  m.interrupt(0x1C);
  m.out(0x20, 0x20);  // acknowledge before returning, so the next tick can come
  m.regs().ds = m.pop16();
  m.regs().dx = m.pop16();
  m.regs().ax = m.pop16();
}

void timeOfDay(bios::Board& m) {
  Regs& r = m.regs();
  Memory& mem = m.memory();
  switch (r.ah()) {
    case 0x00: {
      if (const std::optional<uint32_t> pinned = m.config().pinnedTimeOfDay) {
        r.cx = uint16_t(*pinned >> 16);  // as the rig's TICKPIN answers: midnight never passes
        r.dx = uint16_t(*pinned);
        r.setAl(0);
        break;
      }
      const uint32_t ticks = mem.read32(bda::kTickCount);
      r.cx = uint16_t(ticks >> 16);
      r.dx = uint16_t(ticks);
      r.setAl(mem.read8(bda::kMidnightFlag));
      mem.write8(bda::kMidnightFlag, 0);
      break;
    }
    case 0x01:
      mem.write32(bda::kTickCount, (uint32_t{r.cx} << 16) | r.dx);
      mem.write8(bda::kMidnightFlag, 0);
      break;
    default:
      break;
  }
}

void systemServices(bios::Board& m) {
  Regs& r = m.regs();
  if (r.ah() == 0x86) {
    const uint32_t micros = (uint32_t{r.cx} << 16) | r.dx;
    m.sti();  // the wait lets interrupts in, so ticks and keys go on meanwhile
    m.waitUntil(m.now() + countsFromMicros(micros));
    m.cli();
    r.setCarry(false);
    return;
  }
  r.setAh(0x86);  // function not supported
  r.setCarry(true);
}
}  // namespace

void installBiosTimer(bios::Board& m) {
  m.setVector(0x08, m.placeCode(bios::kTimerHandler, timerInterrupt));
  m.setVector(0x1A, m.placeCode(bios::kTimeOfDay, timeOfDay));
  m.setVector(0x15, m.placeCode(bios::kSystemHandler, systemServices));
}

}  // namespace machine
