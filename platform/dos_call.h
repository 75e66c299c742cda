#pragma once
// The platform's own way to DOS: INT 21h through the target, and ASCIIZ names in the
// program's request area.
#include <cstdint>
#include <string_view>

#include "platform/process.h"

namespace platform {

// The program segment prefix's command tail and the BIOS data area's tick count.
constexpr uint16_t kPspCommandTail = 0x80;
constexpr FarPtr kBiosTickCount{0x0040, 0x006C};
// Where the processor starts after a reset.
constexpr FarPtr kResetAddress{0xFFFF, 0x0000};

inline Regs dosCall(Process& p, Regs r) {
  return p.pc.interrupt(0x21, r);
}

// `text` as an ASCIIZ string in the `bytes` bytes at `at`: cut to bytes - 1, the rest NULs.
inline FarPtr putAsciiz(Process& p, FarPtr at, std::string_view text, uint16_t bytes = 128) {
  if (bytes == 0) return at;
  const size_t n = text.size() < size_t(bytes - 1) ? text.size() : size_t(bytes - 1);
  for (uint16_t i = 0; i < bytes; ++i) p.pc.write8(at.plus(i), i < n ? uint8_t(text[i]) : 0);
  return at;
}

}  // namespace platform
