// RESETJMP: says so, then jumps to the processor's reset address FFFF:0000, as a program
// restarting the PC does.
#include "dos/runtime/services.h"

extern "C" int dosMain(uint16_t) {
  dos::printString("jumping to FFFF:0000\r\n$");
  asm volatile("ljmpw $0xFFFF, $0x0000");
  return 1;
}
