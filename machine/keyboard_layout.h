#pragma once
// The US keyboard layout as the PC BIOS keyboard interrupt knows it: for each make code the
// word (scan code << 8 | character) it stores plain, with Shift, with Ctrl and with Alt. The
// host and the tests find the key for a character here too, so there is one table.
#include <cstdint>
#include <optional>

#include "machine/keyboard.h"

namespace machine {

namespace layout {
// No word: the BIOS stores nothing for this key in this state (Ctrl+1, say).
constexpr uint16_t kNone = 0xFFFF;

struct KeyWords {
  uint16_t plain = kNone;
  uint16_t shift = kNone;
  uint16_t ctrl = kNone;
  uint16_t alt = kNone;
};

// Make codes 00h-58h; larger codes have no words.
KeyWords wordsOf(uint8_t make);
// Letters are the keys Caps Lock shifts.
bool isLetterKey(uint8_t make);
// The numeric keypad's 47h-53h (digits with Num Lock) besides its grey - and +.
bool isKeypadDigitKey(uint8_t make);
}  // namespace layout

// A key as a person presses it: its make code and the shift keys held around it.
struct KeyPress {
  uint8_t make = 0;
  bool shift = false;  // Left Shift
  bool ctrl = false;
  bool alt = false;
  bool extended = false;  // a grey key: sent after an E0h prefix
  // make 0: the character typed as Alt + its decimal code on the keypad, as the BIOS lets one
  // type any character of the code page.
  uint8_t altCode = 0;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// The key (and Shift) that gives the character 20h-7Eh, 08h, 09h, 0Dh or 1Bh; nothing else.
std::optional<KeyPress> keyForCharacter(uint8_t character);
// Queues the press and release with its shift keys down before and up after.
void queueKeyPress(Keyboard& keyboard, const KeyPress& key);

}  // namespace machine
