#pragma once
// The cp866 character the PC BIOS stores beside a make code, for the US layout, as its
// keyboard interrupt translates keys under Shift, Ctrl, Alt and the lock keys.
#include <cstdint>

namespace host::keymap {

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool capsLock = false;
  bool numLock = false;
};

// A key of the main block (letters, digits, punctuation, Enter, Esc, Backspace, Tab, Space);
// 0 for keys that give no character (F-keys, arrows, shifts) and for Alt combinations.
uint8_t mainKeyCharacter(uint8_t make, Modifiers mods);
// A key of the numeric keypad: a digit or '.' while Num Lock (or Shift, not both) is on,
// else 0 like the grey keys; '/', '*', '-', '+' and Enter always give theirs.
uint8_t keypadCharacter(uint8_t make, Modifiers mods);

}  // namespace host::keymap
