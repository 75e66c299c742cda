#pragma once
// The full path DOS 3.0 and later leave after a program's environment: the environment's
// segment is the word at PSP:002Ch; its NUL-ended strings end with an empty one, then comes a
// word (the count of strings that follow, 1) and the program's path, ended by a NUL.
// Over anything with read8 and read16 of a far pointer, so the host can test it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "x86/far_ptr.h"

namespace platform {

constexpr size_t kEnvironmentLimit = 32768;  // DOS's largest environment block
constexpr size_t kLaunchPathLimit = 127;     // a path longer than this is not one DOS makes

// The path copied into `buffer`, or empty where the block holds none we can trust.
template <class Memory>
std::string_view launchPath(const Memory& memory, uint16_t psp,
                            std::span<char, kLaunchPathLimit + 1> buffer) {
  const uint16_t segment = memory.read16(x86::FarPtr{psp, 0x2C});
  if (segment == 0) return {};
  size_t at = 0;
  // Each string steps past its NUL; the empty string stops the scan.
  while (at < kEnvironmentLimit && memory.read8(x86::FarPtr{segment, uint16_t(at)}) != 0) {
    while (at < kEnvironmentLimit && memory.read8(x86::FarPtr{segment, uint16_t(at)}) != 0) ++at;
    ++at;
  }
  if (at >= kEnvironmentLimit) return {};
  const x86::FarPtr count{segment, uint16_t(at + 1)};
  if (memory.read16(count) == 0) return {};
  const x86::FarPtr path = count.plus(2);
  for (size_t n = 0; n <= kLaunchPathLimit; ++n) {
    const auto c = char(memory.read8(path.plus(uint16_t(n))));
    if (c == 0) return {buffer.data(), n};
    buffer[n] = c;
  }
  return {};
}

}  // namespace platform
