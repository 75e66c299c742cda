#pragma once
// Reading the helpers' command lines: blank-separated words of the DOS command tail.
#include <cstdint>

#include "dos/runtime/services.h"

namespace rig {

struct Words {
  static constexpr int kMax = 64;  // a 127-character tail holds no more
  char text[128] = {};
  const char* word[kMax] = {};
  int count = 0;
};
Words splitTail(const dos::CommandTail& tail);

// A decimal number in 0..4294967295, or false when the word is not one.
bool parseDecimal(const char* word, uint32_t& value);
// Four hexadecimal digits.
bool parseHex16(const char* word, uint16_t& value);

}  // namespace rig
