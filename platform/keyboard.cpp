// Key reads into the program's key state.
#include "platform/services.h"

namespace platform {

using machine::Regs;

void readKey(Process& p) {
  Regs r;
  r.setAh(0x00);
  r = p.m.interrupt(0x16, r);
  p.lastScanCode = r.ah();
  p.lastKeyChar = r.al();
}

void pollKey(Process& p) {
  Regs r;
  r.setAh(0x01);
  r = p.m.interrupt(0x16, r);
  if (!r.zero()) readKey(p);
}

}  // namespace platform
