#pragma once
// Keys by name and by character, as a PC keyboard sends them: make codes and the shift keys
// held around them. Which character a key gives is the guest BIOS's business
// (machine/keyboard_layout.h); the host only says which keys go down.
#include <optional>
#include <string_view>

#include "machine/keyboard.h"
#include "machine/keyboard_layout.h"

namespace host {

using KeyStroke = machine::KeyPress;

// Pause has no make code of its own; these stand for it and for Ctrl+Break in a KeyStroke.
constexpr uint8_t kPauseKey = 0x7E, kBreakKey = 0x7F;

// The key a printable ASCII character (20h-7Eh) is typed with.
std::optional<KeyStroke> keyForCharacter(char c);
// "Esc", "Enter", "Space", "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn",
// "Ins", "Del", "Backspace", "Tab", "F1".."F12", "Pause", "Break" (Ctrl+Break), "Hash" (#),
// or one printable character (its case matters: "y" and "Y"), any of them after "Ctrl+",
// "Alt+" or "Shift+" (names in any letter case).
std::optional<KeyStroke> keyNamed(std::string_view name);
// Queues the press and release with the shift keys around it; Pause and Ctrl+Break as the
// byte sequences a keyboard sends for them.
void queueKeyStroke(machine::Keyboard& keyboard, const KeyStroke& key);

}  // namespace host
