/*
 * Gives other code access to the 2048-byte 8x8 font table.
 */
#include <cstdint>

#include "machine/bios/bios.h"

namespace machine {
extern const uint8_t kRomFont8x8[2048];
const uint8_t* romFont8x8() {
  return kRomFont8x8;
}
}  // namespace machine
