// Start-up and orderly end of the ordinary programs, and the out-of-memory stop.
#include "platform/dos_call.h"
#include "platform/services.h"

namespace platform {

void copyCommandTail(Process& p) {
  const uint8_t length = p.pc.read8({p.psp, kPspCommandTail});
  p.commandTail.fill(0);
  p.commandTail[0] = length;
  // The loop stops at the array's end too, while byte 0 keeps the PSP's length even when that is
  // larger than what was copied.
  for (uint16_t i = 1; i <= length && i < p.commandTail.size(); ++i) {
    p.commandTail[i] = p.pc.read8({p.psp, uint16_t(kPspCommandTail + i)});
  }
}

void startOrdinaryProgram(Process& p) {
  setTextMode(p);
  copyCommandTail(p);
  p.allocationMark = p.endSegment;
  // These must be read before the program hooks either interrupt, since exitProgram puts back
  // whatever was found here.
  p.savedKeyboardVector = getVector(p, 0x09);
  p.savedTickVector = getVector(p, 0x1C);
}

void speakerOff(Process& p) {
  outPort(p, 0x61, uint8_t(inPort(p, 0x61) & ~0x03));
  outPort(p, 0x43, 0x36);  // channel 0, low then high byte, square wave
  outPort(p, 0x40, 0xFF);
  outPort(p, 0x40, 0xFF);
}

void exitProgram(Process& p) {
  setVector(p, 0x09, p.savedKeyboardVector);
  setVector(p, 0x1C, p.savedTickVector);
  speakerOff(p);
  setTextMode(p);
  terminate(p, 0);
}

void outOfMemory(Process& p) {
  setTextMode(p);
  writeTextLine(p, 0, 0, 0x0E, "Not enough memory.");
  // The saved handler has to be back before readKey waits, so that the BIOS gets the key even if
  // the program had hooked INT 09h.
  setVector(p, 0x09, p.savedKeyboardVector);
  readKey(p);
  exitProgram(p);
}

}  // namespace platform
