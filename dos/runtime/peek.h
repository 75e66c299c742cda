#pragma once
// Far memory, byte by byte, through FS: the segment register no C++ code assumes a value for.
// Any register may hold the offset: it is a 32-bit address below 10000h.
#include <cstdint>

namespace dos {

inline uint8_t peek(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(value)
               : "r"(segment), "r"(uint32_t{offset})
               : "memory");
  return value;
}
inline void poke(uint16_t segment, uint16_t offset, uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
               :
               : "r"(segment), "r"(uint32_t{offset}), "q"(value)
               : "memory");
}

}  // namespace dos
