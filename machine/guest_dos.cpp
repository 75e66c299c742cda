/*
 * Helpers for passing calls and zero-terminated strings between host code and guest memory.
 */
#include "machine/guest_dos.h"

#include <algorithm>

#include "machine/machine.h"

namespace machine {

Regs dosCall(Machine& m, Regs r) {
  return m.interrupt(0x21, r);
}

FarPtr putAsciiz(Memory& memory, FarPtr at, std::string_view text, uint16_t bytes) {
  if (bytes == 0) return at;
  // Keeps one byte for the NUL: with 4 bytes, "HELLO" is stored as "HEL".
  const size_t n = std::min<size_t>(text.size(), size_t(bytes - 1));
  for (uint16_t i = 0; i < bytes; ++i) memory.write8(at.plus(i), i < n ? uint8_t(text[i]) : 0);
  return at;
}

// The NUL must lie within limit bytes, so the text has at most limit - 1 characters.
std::optional<std::string> readAsciiz(const Memory& memory, FarPtr at, size_t limit) {
  std::string text;
  for (size_t i = 0; i < limit; ++i) {
    const char c = char(memory.read8(at.plus(uint16_t(i))));
    if (c == 0) return text;
    text.push_back(c);
  }
  return std::nullopt;
}

}  // namespace machine
