// KEYS TEXT: puts keys into the BIOS keyboard buffer (INT 16h function 05h), for the next
// program to read: each character of TEXT after the blank that follows the name is one key
// with its scan code on a US keyboard; @HHHH is a key given as scan code and character in
// four hex digits (@1C0D Enter, @011B Esc, @4800 Up), @@ is an @. The buffer holds 15 keys.
#include "dos/rig/args.h"
#include "dos/rig/key_buffer.h"

namespace {

// Scan codes of the printable characters 20h..7Eh on a US keyboard.
constexpr uint8_t kScanOf[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29};

}  // namespace

extern "C" int dosMain(uint16_t psp) {
  const dos::CommandTail tail = dos::commandTail(psp);
  for (int i = 1; i < tail.length; ++i) {  // text[0] is the blank after the name
    const char c = tail.text[i];
    uint16_t key = 0;
    if (c == '@' && i + 1 < tail.length && tail.text[i + 1] == '@') {
      key = uint16_t(kScanOf['@' - 0x20] << 8 | '@');
      ++i;
    } else if (c == '@') {
      char hex[5] = {};
      for (int k = 0; k < 4 && i + 1 + k < tail.length; ++k) hex[k] = tail.text[i + 1 + k];
      if (!rig::parseHex16(hex, key)) {
        dos::printString("KEYS: @ takes four hex digits (@1C0D is Enter)\r\n$");
        return 2;
      }
      i += 4;
    } else if (c >= 0x20 && c <= 0x7E) {
      key = uint16_t(kScanOf[c - 0x20] << 8 | uint8_t(c));
    } else {
      continue;
    }
    if (!rig::stuffKey(key)) {
      dos::printString("KEYS: the keyboard buffer is full\r\n$");
      return 1;
    }
  }
  return 0;
}
