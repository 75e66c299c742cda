// WAITKEY: waits for one key through the BIOS (INT 16h function 00h) and ends, the screen
// untouched: a wait for DUMPKEY to dump at after a program that never waits itself.
#include "dos/runtime/calls.h"

extern "C" int dosMain(uint16_t) {
  dos::Regs r;
  r.ax = 0x0000;
  dos::interrupt<0x16>(r);
  return 0;
}
