/*
 * Holds 16-bit register values and gives byte access to the four that split into halves. The
 * halves are not stored: their getters and setters shift or mask the whole word, so AX can't
 * disagree with AH and AL. Carry and zero are likewise bits read and written inside flags.
 */
#pragma once
// The register file an INT n call passes its arguments in and returns its results in.
#include <cstdint>

namespace x86 {

namespace flag {
constexpr uint16_t kCarry = 0x0001;
constexpr uint16_t kZero = 0x0040;
constexpr uint16_t kTrap = 0x0100;
constexpr uint16_t kInterrupt = 0x0200;
// A software interrupt hands these back from the service, as BIOS and DOS do with RETF 2.
constexpr uint16_t kReturned = kCarry | kZero;
}  // namespace flag

struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, ds = 0, es = 0;
  // Bit 1 of FLAGS always reads as 1 on x86, so a fresh set has it on, with carry, zero, trap and
  // interrupt off.
  uint16_t flags = 0x0002;

  static constexpr uint8_t hi(uint16_t r) { return uint8_t(r >> 8); }
  static constexpr uint8_t lo(uint16_t r) { return uint8_t(r); }
  // v widens to int before the shift, so no bits are lost: r = 1234h with v = ABh gives 0034h |
  // AB00h = AB34h.
  static constexpr void setHi(uint16_t& r, uint8_t v) { r = uint16_t((r & 0x00FF) | (v << 8)); }
  static constexpr void setLo(uint16_t& r, uint8_t v) { r = uint16_t((r & 0xFF00) | v); }

  constexpr uint8_t ah() const { return hi(ax); }
  constexpr uint8_t al() const { return lo(ax); }
  constexpr uint8_t bh() const { return hi(bx); }
  constexpr uint8_t bl() const { return lo(bx); }
  constexpr uint8_t ch() const { return hi(cx); }
  constexpr uint8_t cl() const { return lo(cx); }
  constexpr uint8_t dh() const { return hi(dx); }
  constexpr uint8_t dl() const { return lo(dx); }
  constexpr void setAh(uint8_t v) { setHi(ax, v); }
  constexpr void setAl(uint8_t v) { setLo(ax, v); }
  constexpr void setBh(uint8_t v) { setHi(bx, v); }
  constexpr void setBl(uint8_t v) { setLo(bx, v); }
  constexpr void setCh(uint8_t v) { setHi(cx, v); }
  constexpr void setCl(uint8_t v) { setLo(cx, v); }
  constexpr void setDh(uint8_t v) { setHi(dx, v); }
  constexpr void setDl(uint8_t v) { setLo(dx, v); }

  constexpr bool carry() const { return flags & flag::kCarry; }
  constexpr bool zero() const { return flags & flag::kZero; }
  // Changes bit 0 alone: 0242h becomes 0243h when on, with zero and interrupt still set.
  constexpr void setCarry(bool on) {
    flags = on ? uint16_t(flags | flag::kCarry) : uint16_t(flags & ~flag::kCarry);
  }
  constexpr void setZero(bool on) {
    flags = on ? uint16_t(flags | flag::kZero) : uint16_t(flags & ~flag::kZero);
  }
};

}  // namespace x86
