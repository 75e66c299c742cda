// Key reads into the program's key state.
#include "platform/services.h"

namespace platform {

// The animation polls after every stamp: the registers are set in place rather than copied
// in and out, which keeps this path short.
void readKey(Process& p) {
  machine::Regs& r = p.m.regs();
  r.setAh(0x00);
  p.m.interrupt(0x16);
  p.lastScanCode = r.ah();
  p.lastKeyChar = r.al();
}

void pollKey(Process& p) {
  machine::Regs& r = p.m.regs();
  r.setAh(0x01);
  p.m.interruptKeyStatus();
  if (!r.zero()) readKey(p);
}

}  // namespace platform
