#pragma once
// A real-mode address: a segment and a 16-bit offset into it. The offset is 16 bits by
// construction and every step along it wraps inside the segment as on the 8086, so nothing
// built from a FarPtr reaches past FFFFh of its segment.
#include <cstdint>

namespace x86 {

struct FarPtr {
  uint16_t segment = 0;
  uint16_t offset = 0;
  constexpr uint32_t linear() const { return (uint32_t{segment} << 4) + offset; }
  constexpr FarPtr plus(uint16_t bytes) const {
    return {segment, static_cast<uint16_t>(offset + bytes)};
  }
  friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

}  // namespace x86
