// Key reads and the BIOS wait on a real PC: the calls as they are.
#include "platform/services.h"

namespace platform {

void readKey(Process& p) {
  Regs r;
  r.setAh(0x00);
  r = p.pc.interrupt(0x16, r);
  p.lastScanCode = r.ah();
  p.lastKeyChar = r.al();
}

void pollKey(Process& p) {
  Regs r;
  r.setAh(0x01);
  r = p.pc.interrupt(0x16, r);
  if (!r.zero()) readKey(p);
}

void pollKeyAfter(Process& p, uint64_t drawingNanos) {
  p.pc.spend(drawingNanos);
  pollKey(p);
}

void biosWait(Process& p, uint16_t high, uint16_t low) {
  Regs r;
  r.setAh(0x86);
  r.cx = high;
  r.dx = low;
  p.pc.interrupt(0x15, r);
}

}  // namespace platform
