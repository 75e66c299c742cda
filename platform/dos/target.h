#pragma once
// The seam on a real PC in real mode (VPC_TARGET_DOS): far memory through FS with a 16-bit
// offset, INT n, IN/OUT, CLI/STI as the instructions, no cost accounting (the work takes the
// time it takes). Header-only; compiled with clang -m16 -ffreestanding -fno-exceptions. The
// C++ code's own segments stay as the start-up set them (DS = ES = SS = the data group): every
// piece of asm here that loads DS or ES puts it back before C++ runs again.
#include <cstddef>
#include <cstdint>

#include "dos/runtime/peek.h"
#include "x86/far_ptr.h"
#include "x86/regs.h"

namespace platform {

namespace dos_detail {

inline uint16_t dataGroup() {
  uint16_t ds;
  asm volatile("movw %%ds, %0" : "=r"(ds));
  return ds;
}

// INT N with the registers of *r, which receives what comes back. x86::Regs lies as ax, bx,
// cx, dx, si, di, bp, ds, es, flags (words at 0, 2, ... 18); EBX holds its address throughout,
// and the caller's DS, ES and EBP are kept on the stack around the call.
template <uint8_t N>
inline void interrupt(x86::Regs* r) {
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "pushl %%ebp\n\t"
      "pushl %%ebx\n\t"
      "movw 16(%%ebx), %%es\n\t"
      "movw 0(%%ebx), %%ax\n\t"
      "movw 4(%%ebx), %%cx\n\t"
      "movw 6(%%ebx), %%dx\n\t"
      "movw 8(%%ebx), %%si\n\t"
      "movw 10(%%ebx), %%di\n\t"
      "movw 12(%%ebx), %%bp\n\t"
      "pushw 14(%%ebx)\n\t"
      "movw 2(%%ebx), %%bx\n\t"
      "popw %%ds\n\t"
      "int %[n]\n\t"
      // INT 25h and 26h leave the caller's flags on the stack; LEA drops them, flags kept.
      ".if %c[n] == 0x25 || %c[n] == 0x26\n\t"
      "leal 2(%%esp), %%esp\n\t"
      ".endif\n\t"
      "pushfw\n\t"
      "pushw %%ds\n\t"
      "pushw %%bx\n\t"
      // esp+0 bx, +2 ds, +4 flags, +6 the Regs address, +10 the caller's ebp, +14 es, +16 ds
      "movw %%ss:16(%%esp), %%ds\n\t"
      "movl 6(%%esp), %%ebx\n\t"
      "movw %%ax, 0(%%ebx)\n\t"
      "movw %%cx, 4(%%ebx)\n\t"
      "movw %%dx, 6(%%ebx)\n\t"
      "movw %%si, 8(%%ebx)\n\t"
      "movw %%di, 10(%%ebx)\n\t"
      "movw %%bp, 12(%%ebx)\n\t"
      "movw %%es, 16(%%ebx)\n\t"
      "popw %%ax\n\t"
      "movw %%ax, 2(%%ebx)\n\t"
      "popw %%ax\n\t"
      "movw %%ax, 14(%%ebx)\n\t"
      "popw %%ax\n\t"
      "movw %%ax, 18(%%ebx)\n\t"
      "popl %%ebx\n\t"
      "popl %%ebp\n\t"
      "popw %%es\n\t"
      "popw %%ds"
      : "+b"(r)
      : [n] "i"(N)
      : "eax", "ecx", "edx", "esi", "edi", "memory", "cc");
}

}  // namespace dos_detail

// Far memory as the drawing loops walk it: a segment and a 16-bit offset, stepping as a byte
// pointer does, the offset wrapping inside the segment, so no loop reaches past FFFFh.
class FarBytes {
 public:
  class Ref {
   public:
    Ref(uint16_t segment, uint16_t offset) : segment_(segment), offset_(offset) {}
    operator uint8_t() const { return dos::peek(segment_, offset_); }
    Ref& operator=(uint8_t v) {
      dos::poke(segment_, offset_, v);
      return *this;
    }
    Ref& operator=(const Ref& other) { return *this = uint8_t(other); }

   private:
    uint16_t segment_, offset_;
  };

  FarBytes() = default;
  explicit FarBytes(x86::FarPtr p) : at_(p) {}
  x86::FarPtr farPtr() const { return at_; }

  Ref operator*() const { return {at_.segment, at_.offset}; }
  Ref operator[](int32_t i) const { return *(*this + i); }
  FarBytes operator+(int32_t n) const { return FarBytes{at_.plus(uint16_t(n))}; }
  FarBytes operator-(int32_t n) const { return FarBytes{at_.plus(uint16_t(-n))}; }
  FarBytes& operator+=(int32_t n) { return *this = *this + n; }
  FarBytes& operator++() { return *this += 1; }
  FarBytes operator++(int) {
    const FarBytes before = *this;
    *this += 1;
    return before;
  }
  friend bool operator==(FarBytes, FarBytes) = default;

 private:
  x86::FarPtr at_{};
};
using Bytes = FarBytes;
using ConstBytes = FarBytes;

// Byte by byte: a move that overlaps runs from the end when the target lies above.
inline void moveBytes(Bytes to, ConstBytes from, size_t n) {
  if (to.farPtr().linear() > from.farPtr().linear()) {
    for (size_t i = n; i > 0; --i) to[int32_t(i - 1)] = from[int32_t(i - 1)];
    return;
  }
  for (size_t i = 0; i < n; ++i) to[int32_t(i)] = from[int32_t(i)];
}
inline void fillBytes(Bytes to, uint8_t value, size_t n) {
  for (size_t i = 0; i < n; ++i) to[int32_t(i)] = value;
}
inline void copyToFar(Bytes to, const uint8_t* from, size_t n) {
  for (size_t i = 0; i < n; ++i) to[int32_t(i)] = from[i];
}
inline void copyFromFar(uint8_t* to, ConstBytes from, size_t n) {
  for (size_t i = 0; i < n; ++i) to[i] = from[int32_t(i)];
}
// The program's own data (in the data group) walked as far memory, for the drawing loops.
inline Bytes hostBytes(uint8_t* at) {
  return Bytes{{dos_detail::dataGroup(), uint16_t(reinterpret_cast<uintptr_t>(at))}};
}

class Target {
 public:
  Bytes bytes(x86::FarPtr p) const { return Bytes{p}; }
  uint8_t read8(x86::FarPtr p) const { return dos::peek(p.segment, p.offset); }
  void write8(x86::FarPtr p, uint8_t v) { dos::poke(p.segment, p.offset, v); }
  uint16_t read16(x86::FarPtr p) const { return uint16_t(read8(p) | (read8(p.plus(1)) << 8)); }
  void write16(x86::FarPtr p, uint16_t v) {
    write8(p, uint8_t(v));
    write8(p.plus(1), uint8_t(v >> 8));
  }
  uint32_t read32(x86::FarPtr p) const { return read16(p) | (uint32_t{read16(p.plus(2))} << 16); }
  void write32(x86::FarPtr p, uint32_t v) {
    write16(p, uint16_t(v));
    write16(p.plus(2), uint16_t(v >> 16));
  }
  x86::FarPtr readFar(x86::FarPtr p) const { return {read16(p.plus(2)), read16(p)}; }
  void writeFar(x86::FarPtr p, x86::FarPtr v) {
    write16(p, v.offset);
    write16(p.plus(2), v.segment);
  }

  // Blocks inside one segment; the program's own data is in the data group (DS).
  void copyIn(x86::FarPtr to, const void* from, size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(from);
    for (size_t i = 0; i < n; ++i) write8(to.plus(uint16_t(i)), bytes[i]);
  }
  void copyOut(void* to, x86::FarPtr from, size_t n) const {
    auto* bytes = static_cast<uint8_t*>(to);
    for (size_t i = 0; i < n; ++i) bytes[i] = read8(from.plus(uint16_t(i)));
  }
  void fill(x86::FarPtr to, uint8_t value, size_t n) {
    for (size_t i = 0; i < n; ++i) write8(to.plus(uint16_t(i)), value);
  }

  // The vectors the package calls; n is a constant at every call, so the switch folds away.
  x86::Regs interrupt(uint8_t n, x86::Regs r) {
    if (r.ds == 0) r.ds = dos_detail::dataGroup();
    if (r.es == 0) r.es = dos_detail::dataGroup();
    switch (n) {
      case 0x10:
        dos_detail::interrupt<0x10>(&r);
        break;
      case 0x13:
        dos_detail::interrupt<0x13>(&r);
        break;
      case 0x15:
        dos_detail::interrupt<0x15>(&r);
        break;
      case 0x16:
        dos_detail::interrupt<0x16>(&r);
        break;
      case 0x1A:
        dos_detail::interrupt<0x1A>(&r);
        break;
      case 0x21:
        dos_detail::interrupt<0x21>(&r);
        break;
      case 0x25:
        dos_detail::interrupt<0x25>(&r);
        break;
      default:
        fault("an interrupt the platform does not call");
    }
    return r;
  }
  uint8_t in(uint16_t port) {
    uint8_t v;
    asm volatile("inb %1, %0" : "=a"(v) : "d"(port));
    return v;
  }
  void out(uint16_t port, uint8_t value) { asm volatile("outb %0, %1" : : "a"(value), "d"(port)); }
  void disableInterrupts() { asm volatile("cli" ::: "memory"); }
  void enableInterrupts() { asm volatile("sti" ::: "memory"); }
  // A real PC spins through a busy wait, and its work takes its own time.
  void idle(uint32_t) {}
  void spend(uint64_t) {}
  void farJump(x86::FarPtr to) {
    asm volatile("pushw %0\n\tpushw %1\n\tlretw" : : "r"(to.segment), "r"(to.offset) : "memory");
  }
  // The message on the DOS screen, then exit code 255.
  [[noreturn]] void fault(const char* what) const {
    for (const char* c = what; *c != 0; ++c) {
      x86::Regs r;
      r.setAh(0x02);
      r.setDl(uint8_t(*c));
      r.ds = r.es = dos_detail::dataGroup();
      dos_detail::interrupt<0x21>(&r);
    }
    x86::Regs r;
    r.ax = 0x4CFF;
    r.ds = r.es = dos_detail::dataGroup();
    dos_detail::interrupt<0x21>(&r);
    __builtin_unreachable();
  }
};

}  // namespace platform
