#pragma once
// The real-mode address space: 1 MiB reached through segment:offset far pointers.
#include <cstdint>
#include <cstring>
#include <vector>

#include "x86/far_ptr.h"

namespace machine {

using x86::FarPtr;

constexpr uint32_t kMegabyte = 0x100000;
// FFFF:FFFF lies 64 KiB - 17 bytes past 1 MiB (the A20 line is on); a further 64 KiB of slack
// lets a 64 KiB block start anywhere without a host-side bounds check in the drawing loops.
constexpr uint32_t kAddressSpace = kMegabyte + 0x20000;

class Memory {
 public:
  Memory() : bytes_(kAddressSpace, 0) {}

  uint8_t* at(uint32_t linear) { return bytes_.data() + (linear % kAddressSpace); }
  const uint8_t* at(uint32_t linear) const { return bytes_.data() + (linear % kAddressSpace); }
  // A far pointer reaches at most FFFF:FFFF, inside the address space: no wrap needed.
  uint8_t* at(FarPtr p) { return bytes_.data() + p.linear(); }
  const uint8_t* at(FarPtr p) const { return bytes_.data() + p.linear(); }

  uint8_t read8(FarPtr p) const { return *at(p); }
  void write8(FarPtr p, uint8_t v) { *at(p) = v; }
  // Words are little-endian; the offset wraps within the segment as on the 8086.
  uint16_t read16(FarPtr p) const { return uint16_t(read8(p) | (read8(p.plus(1)) << 8)); }
  void write16(FarPtr p, uint16_t v) {
    write8(p, uint8_t(v));
    write8(p.plus(1), uint8_t(v >> 8));
  }
  uint32_t read32(FarPtr p) const { return read16(p) | (uint32_t{read16(p.plus(2))} << 16); }
  void write32(FarPtr p, uint32_t v) {
    write16(p, uint16_t(v));
    write16(p.plus(2), uint16_t(v >> 16));
  }
  FarPtr readFar(FarPtr p) const { return {read16(p.plus(2)), read16(p)}; }
  void writeFar(FarPtr p, FarPtr v) {
    write16(p, v.offset);
    write16(p.plus(2), v.segment);
  }
  void copyIn(FarPtr to, const void* from, size_t n) { std::memcpy(at(to), from, n); }
  void copyOut(void* to, FarPtr from, size_t n) const { std::memcpy(to, at(from), n); }
  void clear() { std::fill(bytes_.begin(), bytes_.end(), uint8_t{0}); }

 private:
  std::vector<uint8_t> bytes_;
};

// Named places of the real-mode map.
namespace addr {
constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kGraphicsSegment = 0xA000;
constexpr uint16_t kMonoTextSegment = 0xB000;
constexpr uint16_t kColourTextSegment = 0xB800;
constexpr uint16_t kBiosSegment = 0xF000;
constexpr FarPtr kScreen{kGraphicsSegment, 0};
}  // namespace addr

// BIOS data area fields (offsets in segment 0040h).
namespace bda {
constexpr FarPtr at(uint16_t off) {
  return {addr::kBiosDataSegment, off};
}
constexpr FarPtr kMemorySizeKb = at(0x13);
constexpr FarPtr kShiftFlags = at(0x17);      // Shift, Ctrl, Alt and the lock states
constexpr FarPtr kKeysHeld = at(0x18);        // lock keys held down, Pause active
constexpr FarPtr kAltKeypadCode = at(0x19);   // Alt + keypad digits typed so far
constexpr FarPtr kBreakFlag = at(0x71);       // bit 7: Ctrl+Break was pressed
constexpr FarPtr kKeyboardStatus = at(0x96);  // prefixes seen, right Ctrl and Alt
constexpr FarPtr kKeyBufferHead = at(0x1A);
constexpr FarPtr kKeyBufferTail = at(0x1C);
constexpr uint16_t kKeyBufferStart = 0x1E;
constexpr uint16_t kKeyBufferEnd = 0x3E;  // 16 words, one always left free
constexpr FarPtr kVideoMode = at(0x49);
constexpr FarPtr kScreenColumns = at(0x4A);
constexpr FarPtr kPageSize = at(0x4C);
constexpr FarPtr kPageStart = at(0x4E);
constexpr FarPtr cursorPosition(uint8_t page) {
  return at(uint16_t(0x50 + 2 * (page & 7)));
}
constexpr FarPtr kCursorShape = at(0x60);
constexpr FarPtr kActivePage = at(0x62);
constexpr FarPtr kCrtcPort = at(0x63);
constexpr FarPtr kTickCount = at(0x6C);
constexpr FarPtr kMidnightFlag = at(0x70);
constexpr FarPtr kWarmBootFlag = at(0x72);
constexpr FarPtr kKeyBufferStartPtr = at(0x80);
constexpr FarPtr kKeyBufferEndPtr = at(0x82);
constexpr FarPtr kScreenRowsMinusOne = at(0x84);
constexpr uint32_t kTicksPerDay = 1573040;  // 0x1800B0: the count wraps to 0 at midnight
}  // namespace bda

}  // namespace machine
