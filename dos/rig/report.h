#pragma once
// A helper's one-line result, built in a fixed buffer and written to a file on C:.
#include <cstdint>

#include "dos/runtime/services.h"

namespace rig {

struct Report {
  char text[160] = {};
  uint16_t length = 0;

  void addChar(char c) {
    if (length < sizeof text - 1) text[length++] = c;
  }
  void add(const char* s) {
    while (*s) addChar(*s++);
  }
  void addNumber(uint32_t n) {
    char digits[11];
    int k = 0;
    do {
      digits[k++] = char('0' + n % 10);
      n /= 10;
    } while (n != 0);
    while (k > 0) addChar(digits[--k]);
  }
  void addHex(uint32_t n, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
      addChar("0123456789ABCDEF"[(n >> shift) & 15]);
    }
  }
  // Created anew; false when DOS refuses.
  bool writeTo(const char* asciiz) const {
    const int file = dos::createFile(asciiz);
    if (file < 0) return false;
    const bool written = dos::writeFile(file, dos::dataSegment(),
                                        uint16_t(reinterpret_cast<uintptr_t>(text)), length);
    dos::closeFile(file);
    return written;
  }
};

}  // namespace rig
