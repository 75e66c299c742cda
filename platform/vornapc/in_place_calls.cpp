// The calls the animation makes after every stamp or frame, on the virtual PC's services
// directly: the registers are set in place rather than copied in and out, which keeps these
// paths short.
#include "machine/machine.h"
#include "platform/services.h"

namespace platform {

void readKey(Process& p) {
  machine::Machine& m = p.pc.machine();
  machine::Regs& r = m.regs();
  r.setAh(0x00);
  m.interrupt(0x16);
  p.lastScanCode = r.ah();
  p.lastKeyChar = r.al();
}

void pollKey(Process& p) {
  machine::Machine& m = p.pc.machine();
  machine::Regs& r = m.regs();
  r.setAh(0x01);
  m.interruptKeyStatus();
  if (!r.zero()) readKey(p);
}

void pollKeyAfter(Process& p, uint64_t drawingNanos) {
  const Target::SplitCost& drawing = p.pc.splitCost(drawingNanos);
  machine::Machine& m = p.pc.machine();
  m.keyStatusAfter({drawing.counts, drawing.rest});
  if (!m.regs().zero()) readKey(p);
}

void biosWait(Process& p, uint16_t high, uint16_t low) {
  machine::Machine& m = p.pc.machine();
  machine::Regs& r = m.regs();
  r.setAh(0x86);
  r.cx = high;
  r.dx = low;
  m.interrupt(0x15);
}

}  // namespace platform
