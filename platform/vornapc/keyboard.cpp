// Key reads into the program's key state, on the virtual PC's keyboard service directly.
#include "machine/machine.h"
#include "platform/services.h"

namespace platform {

// The animation polls after every stamp: the registers are set in place rather than copied
// in and out, which keeps this path short.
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

}  // namespace platform
