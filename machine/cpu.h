#pragma once
// The register file that interrupt services read their arguments from and return results in,
// and the rest of the processor's state.
#include <cstdint>

namespace machine {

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
  uint16_t flags = 0x0002;

  static uint8_t hi(uint16_t r) { return uint8_t(r >> 8); }
  static uint8_t lo(uint16_t r) { return uint8_t(r); }
  static void setHi(uint16_t& r, uint8_t v) { r = uint16_t((r & 0x00FF) | (v << 8)); }
  static void setLo(uint16_t& r, uint8_t v) { r = uint16_t((r & 0xFF00) | v); }

  uint8_t ah() const { return hi(ax); }
  uint8_t al() const { return lo(ax); }
  uint8_t bh() const { return hi(bx); }
  uint8_t bl() const { return lo(bx); }
  uint8_t ch() const { return hi(cx); }
  uint8_t cl() const { return lo(cx); }
  uint8_t dh() const { return hi(dx); }
  uint8_t dl() const { return lo(dx); }
  void setAh(uint8_t v) { setHi(ax, v); }
  void setAl(uint8_t v) { setLo(ax, v); }
  void setBh(uint8_t v) { setHi(bx, v); }
  void setBl(uint8_t v) { setLo(bx, v); }
  void setCh(uint8_t v) { setHi(cx, v); }
  void setCl(uint8_t v) { setLo(cx, v); }
  void setDh(uint8_t v) { setHi(dx, v); }
  void setDl(uint8_t v) { setLo(dx, v); }

  bool carry() const { return flags & flag::kCarry; }
  bool zero() const { return flags & flag::kZero; }
  void setCarry(bool on) { flags = on ? (flags | flag::kCarry) : (flags & ~flag::kCarry); }
  void setZero(bool on) { flags = on ? (flags | flag::kZero) : (flags & ~flag::kZero); }
};

// The processor's state between calls: the registers services read and return, the stack
// pointer, and the segment of the code that runs now (where resume points are made).
struct Cpu {
  Regs regs;
  uint16_t ss = 0, sp = 0;
  uint16_t codeSegment = 0xF000;  // set by DOS for the program it runs, by a resident handler
};

}  // namespace machine
