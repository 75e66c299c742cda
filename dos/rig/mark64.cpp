// MARK64: points vector 64h at 0016:0016, the mark a loaded saver leaves there, and ends; a
// saver started after it must take itself for a second copy. Nothing ever calls INT 64h.
#include "dos/runtime/services.h"

extern "C" int dosMain(uint16_t) {
  dos::setVector(0x64, dos::farPointer(0x0016, 0x0016));
  return 0;
}
