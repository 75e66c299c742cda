// The text operations used when AUTOEXEC.BAT is rewritten.
#include <cstring>

#include "kit/arith.h"
#include "platform/services.h"

namespace kit {

namespace {
constexpr int16_t kLongestText = 1000;
constexpr int16_t kNoTerminator = 9999;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr int16_t kLongestPiece = 81;
}  // namespace

int16_t stringLength(const char* text) {
  for (int16_t i = 0; i < kLongestText; ++i) {
    if (text[i] == 0) return i;
  }
  return kNoTerminator;
}

int16_t sameText(const char* a, const char* b, int16_t n) {
  if (n <= 0) return 1;
  return std::memcmp(a, b, size_t(n)) == 0 ? 1 : 0;
}

int16_t containsText(const char* needle, const char* haystack) {
  const int16_t ln = stringLength(needle);
  int16_t lh = stringLength(haystack);
  // A haystack with no 0 byte in its first 1000 bytes is searched in those bytes only, the
  // ones stringLength looked at; 9999 would send the search past them.
  if (lh == kNoTerminator) lh = kLongestText;
  if (lh < ln) return 0;
  for (int16_t p = 0; p <= lh - ln; ++p) {
    if (sameText(needle, haystack + p, ln) == 1) return 1;
  }
  return 0;
}

int16_t readTextLine(platform::Process& p, uint16_t file, char* buffer) {
  uint8_t byte = 0;
  // At the end of the file (or with reads skipped after a file error) no byte comes back. The
  // line then ends there with the bytes read so far: a line holds only bytes of the file, and
  // the lengths returned add up to the file's size. At the end of the file the result is 0.
  const auto readByte = [&] { return platform::readFile(p, file, std::span(&byte, 1)) == 1; };
  int16_t i = 0;
  for (;;) {
    if (!readByte()) {
      buffer[i] = 0;
      return i;
    }
    if (byte == kCarriageReturn) {
      buffer[i] = char(byte);
      if (!readByte()) {
        buffer[i + 1] = 0;
        return int16_t(i + 1);
      }
      buffer[i + 1] = char(byte);
      buffer[i + 2] = 0;
      return int16_t(i + 2);
    }
    buffer[i] = char(byte);
    ++i;
    if (i > kLongestPiece - 1) {
      buffer[kLongestPiece] = 0;
      return kLongestPiece;
    }
  }
}

}  // namespace kit
