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

// DOSBox 0.74 runs on from the wait into function 87h, the block move, with the same
// registers: CX words from and to the bases its descriptor table at ES:SI names. With ES:SI
// left at DS:0000 those bases are whatever the data group holds there, and the move wrote
// over memory (a TSR's load pushed INSTALL's stack under it). All zeros make it a move of
// low memory onto itself; a PC's BIOS never reads the table for a wait.
constexpr uint8_t kEmptyMoveTable[0x20] = {};

void biosWait(Process& p, uint16_t high, uint16_t low) {
  Regs r;
  r.setAh(0x86);
  r.cx = high;
  r.dx = low;
  r.si = uint16_t(reinterpret_cast<uintptr_t>(kEmptyMoveTable));  // ES is the data group
  p.pc.interrupt(0x15, r);
}

}  // namespace platform
