// STACKLOW OOOO BBBB SSSS: how much of a resident program's stack was never used. Its code
// segment is that of vector 1Ch; the code word at OOOO holds its data segment; from BBBB there
// it counts the bytes, at most SSSS (all hexadecimal), that still hold the A5h the program
// filled its stack with, and writes the count as five decimal digits to STACK.TXT.
#include "dos/rig/args.h"

extern "C" int dosMain(uint16_t psp) {
  const rig::Words w = rig::splitTail(dos::commandTail(psp));
  uint16_t dataWord = 0, bottom = 0, size = 0;
  if (w.count != 3 || !rig::parseHex16(w.word[0], dataWord) ||
      !rig::parseHex16(w.word[1], bottom) || !rig::parseHex16(w.word[2], size)) {
    dos::printString("usage: STACKLOW OOOO BBBB SSSS\r\n$");
    return 2;
  }
  const uint16_t code = uint16_t(dos::getVector(0x1C) >> 16);
  const uint16_t data = dos::peek16(code, dataWord);
  uint16_t n = 0;
  while (n < size && dos::peek(data, uint16_t(bottom + n)) == 0xA5) ++n;
  static char digits[5];
  for (int i = 4; i >= 0; --i, n = uint16_t(n / 10)) digits[i] = char('0' + n % 10);
  const int h = dos::createFile("STACK.TXT");
  if (h < 0) return 1;
  dos::writeFile(h, dos::dataSegment(), uint16_t(reinterpret_cast<uintptr_t>(digits)), 5);
  dos::closeFile(h);
  return 0;
}
