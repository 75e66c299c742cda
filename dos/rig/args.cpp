/*
 * Cuts a command tail into zero-terminated words and reads numbers from them; a failed parse
 * leaves the caller's value as it was.
 */
#include "dos/rig/args.h"

namespace rig {

Words splitTail(const dos::CommandTail& tail) {
  Words w;
  bool inWord = false;
  // Stopping at 127 keeps the last byte of text zero, which ends a word that fills the tail.
  for (int i = 0; i < tail.length && i < 127; ++i) {
    const char c = tail.text[i];
    if (c == ' ' || c == '\t') {
      w.text[i] = 0;
      inWord = false;
    } else {
      w.text[i] = c;
      if (!inWord && w.count < Words::kMax) w.word[w.count++] = &w.text[i];
      inWord = true;
    }
  }
  return w;
}

bool parseDecimal(const char* word, uint32_t& value) {
  uint64_t v = 0;
  if (*word == 0) return false;
  for (; *word; ++word) {
    if (*word < '0' || *word > '9') return false;
    v = v * 10 + uint32_t(*word - '0');
    // Checked at every digit, so the 64-bit product cannot overflow however long the word.
    if (v > 0xFFFFFFFFu) return false;
  }
  value = uint32_t(v);
  return true;
}

// Looks at four characters only; the caller checks what follows. A shorter word fails at its
// closing zero.
bool parseHex16(const char* word, uint16_t& value) {
  uint16_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = word[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
    if (digit < 0) return false;
    v = uint16_t(v << 4 | digit);
  }
  value = v;
  return true;
}

}  // namespace rig
