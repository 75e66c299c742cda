#pragma once
// Calling real interrupts from C++, and the code segment's words the handlers keep.
#include <cstdint>

namespace dos {

// The registers an interrupt call takes and gives back; ds and es are segments for the call
// (ds defaults to the data group, es to whatever the caller sets).
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  uint16_t ds = 0, es = 0;
  uint16_t flags = 0;

  uint8_t ah() const { return uint8_t(ax >> 8); }
  uint8_t al() const { return uint8_t(ax); }
  bool carry() const { return (flags & 1) != 0; }
};

// The data group's segment (DS = SS), as the start-up code found it.
inline uint16_t dataSegment() {
  uint16_t ds;
  asm volatile("movw %%ds, %0" : "=r"(ds));
  return ds;
}

// INT n with the registers of r; r receives what comes back. DS, ES and the C++ code's
// registers are kept around the call (the compiler's code assumes ES = DS).
template <uint8_t N>
inline void interrupt(Regs& r) {
  if (r.ds == 0) r.ds = dataSegment();
  Regs* p = &r;
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "pushl %%ebx\n\t"
      "movw 14(%%ebx), %%es\n\t"
      "movw 0(%%ebx), %%ax\n\t"
      "movw 4(%%ebx), %%cx\n\t"
      "movw 6(%%ebx), %%dx\n\t"
      "movw 8(%%ebx), %%si\n\t"
      "movw 10(%%ebx), %%di\n\t"
      "pushw 12(%%ebx)\n\t"
      "movw 2(%%ebx), %%bx\n\t"
      "popw %%ds\n\t"
      "int %[n]\n\t"
      "pushfw\n\t"
      "pushw %%ds\n\t"
      "pushl %%ebx\n\t"
      // esp+0 bx, +4 ds, +6 flags, +8 the Regs pointer, +12 the caller's es, +14 its ds
      "movw 14(%%esp), %%ds\n\t"
      "movl 8(%%esp), %%ebx\n\t"
      "movw %%ax, 0(%%ebx)\n\t"
      "movw %%cx, 4(%%ebx)\n\t"
      "movw %%dx, 6(%%ebx)\n\t"
      "movw %%si, 8(%%ebx)\n\t"
      "movw %%di, 10(%%ebx)\n\t"
      "movw %%es, 14(%%ebx)\n\t"
      "popl %%eax\n\t"
      "movw %%ax, 2(%%ebx)\n\t"
      "popw %%ax\n\t"
      "movw %%ax, 12(%%ebx)\n\t"
      "popw %%ax\n\t"
      "movw %%ax, 16(%%ebx)\n\t"
      "popl %%ebx\n\t"
      "popw %%es\n\t"
      "popw %%ds"
      : "+b"(p)
      : [n] "i"(N)
      : "eax", "ecx", "edx", "esi", "edi", "memory", "cc");
}

// A word or doubleword in the code segment (a handler's previous vector, its counters):
// handlers reach them through CS, C++ through these.
inline void writeCode32(const void* at, uint32_t value) {
  asm volatile("movl %1, %%cs:(%0)" : : "r"(at), "r"(value) : "memory");
}
inline uint32_t readCode32(const void* at) {
  uint32_t value;
  asm volatile("movl %%cs:(%1), %0" : "=r"(value) : "r"(at) : "memory");
  return value;
}
inline uint16_t readCode16(const void* at) {
  uint16_t value;
  asm volatile("movw %%cs:(%1), %0" : "=r"(value) : "r"(at) : "memory");
  return value;
}
inline void writeCode16(const void* at, uint16_t value) {
  asm volatile("movw %1, %%cs:(%0)" : : "r"(at), "r"(value) : "memory");
}

inline uint16_t codeSegment() {
  uint16_t cs;
  asm volatile("movw %%cs, %0" : "=r"(cs));
  return cs;
}

// A far pointer as DOS and the vector table hold it: offset in the low word.
constexpr uint32_t farPointer(uint16_t segment, uint16_t offset) {
  return (uint32_t{segment} << 16) | offset;
}

inline uint8_t inPort(uint16_t port) {
  uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "d"(port));
  return value;
}
inline void outPort(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %1" : : "a"(value), "d"(port));
}

}  // namespace dos
