#pragma once
// The BIOS keyboard buffer as the key helpers use it.
#include <cstdint>

#include "dos/runtime/calls.h"
#include "dos/runtime/services.h"

namespace rig {

// Head and tail of the buffer in the BIOS data area are equal.
inline bool keyBufferEmpty() {
  return dos::peek16(0x40, 0x1A) == dos::peek16(0x40, 0x1C);
}

// Scan code and character into the buffer (INT 16h function 05h); a helper's own INT 16h hook
// passes the call by to the BIOS. False when the buffer is full.
inline bool stuffKey(uint16_t key) {
  dos::Regs r;
  r.ax = 0x0500;
  r.cx = key;
  dos::interrupt<0x16>(r);
  return r.al() == 0;
}

}  // namespace rig
