#pragma once
// Keys as a PC keyboard sends them: scan-code set 1 make codes with the cp866 character the
// BIOS stores for them (US layout), Shift around the shifted characters.
#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/keyboard.h"

namespace host {

struct KeyStroke {
  uint8_t make = 0;       // scan-code set 1 make code; the break code is make | 80h
  uint8_t character = 0;  // what the BIOS buffer gets beside it (0 for arrows and F-keys)
  bool shift = false;     // pressed with Left Shift held
};

// The key a printable ASCII character (20h-7Eh) is typed with.
std::optional<KeyStroke> keyForCharacter(char c);
// "Esc", "Enter", "Space", "Up", "Down", "Left", "Right", "Backspace", "Tab", "F1".."F10"
// (any letter case), or one printable character (its case matters: "y" and "Y").
std::optional<KeyStroke> keyNamed(std::string_view name);
// Queues the press and release, with Left Shift pressed before and released after.
void queueKeyStroke(machine::Keyboard& keyboard, KeyStroke key);

}  // namespace host
