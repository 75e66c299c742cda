/*
 * Translates a make code and the modifier state into one character byte, with 0 meaning none.
 * Main-block keys go through a table built once by running the printable characters backwards
 * through keyForCharacter; Ctrl results are derived from the unshifted character found there.
 * Keypad keys bypass the table, because their codes overlap other keys and Num Lock decides their
 * meaning.
 */
#include "host/keymap/key_characters.h"

#include <array>
#include <cctype>

#include "host/keys.h"
#include "machine/keyboard.h"

namespace host::keymap {
namespace {
namespace scan = machine::scan;

struct KeyCharacters {
  uint8_t plain = 0;
  uint8_t shifted = 0;
};

// Built once from the printable characters' keys, so both directions share one layout table.
std::array<KeyCharacters, 128> buildLayout() {
  std::array<KeyCharacters, 128> layout{};
  for (int c = 0x20; c < 0x7F; ++c) {
    const auto key = keyForCharacter(char(c));
    // Skips characters that no key gives and guards the index, so a make code of 80h or more can't
    // write past the table.
    if (!key || key->make >= layout.size()) continue;
    (key->shift ? layout[key->make].shifted : layout[key->make].plain) = uint8_t(c);
  }
  // Set after the loop, which fills one column per character: Space would otherwise lack an entry
  // under the other shift state.
  layout[scan::kEsc] = {0x1B, 0x1B};
  layout[scan::kBackspace] = {0x08, 0x08};
  layout[scan::kTab] = {0x09, 0x00};  // Shift+Tab is the extended key 0Fh/00h
  layout[scan::kEnter] = {0x0D, 0x0D};
  layout[scan::kSpace] = {0x20, 0x20};
  return layout;
}

const std::array<KeyCharacters, 128>& layout() {
  static const std::array<KeyCharacters, 128> table = buildLayout();
  return table;
}

// Ctrl with a key of the main block: the ASCII control codes, else no character.
uint8_t controlCharacter(uint8_t make, uint8_t plain) {
  // 'a' gives 01h, 'c' 03h and 'z' 1Ah; Shift and Caps Lock play no part, since callers pass the
  // unshifted character.
  if (plain >= 'a' && plain <= 'z') return uint8_t(plain - 'a' + 1);
  switch (plain) {
    case '[':
      return 0x1B;
    case '\\':
      return 0x1C;
    case ']':
      return 0x1D;
    case '-':
      return 0x1F;
    case ' ':
      return 0x20;
    case 0x1B:
      return 0x1B;
    case 0x0D:
      return 0x0A;
    case 0x08:
      return 0x7F;
    default:
      break;
  }
  if (make == 0x07) return 0x1E;  // Ctrl+6
  return 0;
}
}  // namespace

uint8_t mainKeyCharacter(uint8_t make, Modifiers mods) {
  if (make >= layout().size()) return 0;
  const KeyCharacters key = layout()[make];
  if (mods.alt) return 0;
  if (mods.ctrl) return controlCharacter(make, key.plain);
  const bool letter = key.plain >= 'a' && key.plain <= 'z';
  // Caps Lock affects letters only, and Shift undoes it: with both on, 'a' stays 'a', while the 1
  // key still gives '!'.
  const bool upper = letter ? (mods.shift != mods.capsLock) : mods.shift;
  return upper ? key.shifted : key.plain;
}

uint8_t keypadCharacter(uint8_t make, Modifiers mods) {
  switch (make) {
    case 0x35:
      return mods.alt || mods.ctrl ? 0 : '/';
    case 0x37:
      return mods.alt || mods.ctrl ? 0 : '*';
    case 0x4A:
      return mods.alt || mods.ctrl ? 0 : '-';
    case 0x4E:
      return mods.alt || mods.ctrl ? 0 : '+';
    case scan::kEnter:
      return mods.alt ? 0 : mods.ctrl ? 0x0A : 0x0D;
    default:
      break;
  }
  // 47h..53h: 7 8 9 - 4 5 6 + 1 2 3 0 .
  constexpr char kDigits[] = "789-456+1230.";
  if (make < 0x47 || make > 0x53 || mods.alt || mods.ctrl) return 0;
  // Shift inverts Num Lock, so equal states mean the navigation keys. With Num Lock alone, 4Fh
  // indexes entry 8, '1'.
  if (mods.numLock == mods.shift) return 0;
  return uint8_t(kDigits[make - 0x47]);
}

}  // namespace host::keymap
