/*
 * Maps SDL's physical key positions to PC make codes through a table indexed by scancode and built
 * at compile time. pcKeyFor is the one way in: it checks the range, looks up the entry and hands
 * back a KeyStroke, or nothing where the table was left at zero. Characters and modifiers play no
 * part here.
 */
#include "host/sdl/sdl_keymap.h"

#include <array>

namespace host::sdl {
namespace {

struct Entry {
  uint8_t make = 0;  // 0: no such key on a PC keyboard
  bool extended = false;
};

// Being evaluated at compile time, an index outside the table would stop the build. main, keypad
// and plain are the same function under three names; only grey sets the extended flag.
constexpr std::array<Entry, SDL_NUM_SCANCODES> buildTable() {
  std::array<Entry, SDL_NUM_SCANCODES> t{};
  auto main = [&](SDL_Scancode s, uint8_t make) { t[s] = {make, false}; };
  auto keypad = main;
  auto plain = main;
  auto grey = [&](SDL_Scancode s, uint8_t make) { t[s] = {make, true}; };
  // Letters in SDL's alphabetical order.
  constexpr uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  // Relies on SDL numbering A to Z without gaps: i = 2 is C and gets 0x2E.
  for (int i = 0; i < 26; ++i) main(SDL_Scancode(SDL_SCANCODE_A + i), kLetters[i]);
  // SDL puts 0 after 9, as the top row does, so 1 gets 0x02, 9 gets 0x0A and 0 gets 0x0B.
  for (int i = 0; i < 10; ++i) main(SDL_Scancode(SDL_SCANCODE_1 + i), uint8_t(0x02 + i));
  main(SDL_SCANCODE_RETURN, 0x1C);
  main(SDL_SCANCODE_ESCAPE, 0x01);
  main(SDL_SCANCODE_BACKSPACE, 0x0E);
  main(SDL_SCANCODE_TAB, 0x0F);
  main(SDL_SCANCODE_SPACE, 0x39);
  main(SDL_SCANCODE_MINUS, 0x0C);
  main(SDL_SCANCODE_EQUALS, 0x0D);
  main(SDL_SCANCODE_LEFTBRACKET, 0x1A);
  main(SDL_SCANCODE_RIGHTBRACKET, 0x1B);
  main(SDL_SCANCODE_BACKSLASH, 0x2B);
  main(SDL_SCANCODE_NONUSHASH, 0x2B);
  main(SDL_SCANCODE_SEMICOLON, 0x27);
  main(SDL_SCANCODE_APOSTROPHE, 0x28);
  main(SDL_SCANCODE_GRAVE, 0x29);
  main(SDL_SCANCODE_COMMA, 0x33);
  main(SDL_SCANCODE_PERIOD, 0x34);
  main(SDL_SCANCODE_SLASH, 0x35);
  main(SDL_SCANCODE_NONUSBACKSLASH, 0x2B);
  // F1 to F10 run from 0x3B to 0x44; F11 and F12 do not continue the row and are set one by one.
  for (int i = 0; i < 10; ++i) plain(SDL_Scancode(SDL_SCANCODE_F1 + i), uint8_t(0x3B + i));
  plain(SDL_SCANCODE_F11, 0x57);
  plain(SDL_SCANCODE_F12, 0x58);
  plain(SDL_SCANCODE_LSHIFT, 0x2A);
  plain(SDL_SCANCODE_RSHIFT, 0x36);
  plain(SDL_SCANCODE_LCTRL, 0x1D);
  // Left and right Ctrl share 0x1D, and the prefix alone tells them apart; the Alt keys do the
  // same with 0x38.
  grey(SDL_SCANCODE_RCTRL, 0x1D);
  plain(SDL_SCANCODE_LALT, 0x38);
  grey(SDL_SCANCODE_RALT, 0x38);
  plain(SDL_SCANCODE_CAPSLOCK, 0x3A);
  plain(SDL_SCANCODE_NUMLOCKCLEAR, 0x45);
  plain(SDL_SCANCODE_SCROLLLOCK, 0x46);
  grey(SDL_SCANCODE_HOME, 0x47);
  grey(SDL_SCANCODE_UP, 0x48);
  grey(SDL_SCANCODE_PAGEUP, 0x49);
  grey(SDL_SCANCODE_LEFT, 0x4B);
  grey(SDL_SCANCODE_RIGHT, 0x4D);
  grey(SDL_SCANCODE_END, 0x4F);
  grey(SDL_SCANCODE_DOWN, 0x50);
  grey(SDL_SCANCODE_PAGEDOWN, 0x51);
  grey(SDL_SCANCODE_INSERT, 0x52);
  grey(SDL_SCANCODE_DELETE, 0x53);
  // The same codes as the grey cursor keys, without the prefix: keypad 7 and Home are both 0x47.
  keypad(SDL_SCANCODE_KP_7, 0x47);
  keypad(SDL_SCANCODE_KP_8, 0x48);
  keypad(SDL_SCANCODE_KP_9, 0x49);
  keypad(SDL_SCANCODE_KP_MINUS, 0x4A);
  keypad(SDL_SCANCODE_KP_4, 0x4B);
  keypad(SDL_SCANCODE_KP_5, 0x4C);
  keypad(SDL_SCANCODE_KP_6, 0x4D);
  keypad(SDL_SCANCODE_KP_PLUS, 0x4E);
  keypad(SDL_SCANCODE_KP_1, 0x4F);
  keypad(SDL_SCANCODE_KP_2, 0x50);
  keypad(SDL_SCANCODE_KP_3, 0x51);
  keypad(SDL_SCANCODE_KP_0, 0x52);
  keypad(SDL_SCANCODE_KP_PERIOD, 0x53);
  keypad(SDL_SCANCODE_KP_MULTIPLY, 0x37);
  grey(SDL_SCANCODE_KP_ENTER, 0x1C);
  grey(SDL_SCANCODE_KP_DIVIDE, 0x35);
  // Holds a marker that SdlKeyboard tests for before it sends or records a make code.
  plain(SDL_SCANCODE_PAUSE, kPauseKey);
  return t;
}

constexpr std::array<Entry, SDL_NUM_SCANCODES> kTable = buildTable();
}  // namespace

std::optional<KeyStroke> pcKeyFor(SDL_Scancode key) {
  if (key < 0 || key >= SDL_NUM_SCANCODES) return std::nullopt;
  const Entry e = kTable[size_t(key)];
  // Zero marks an unmapped key, so no real entry may use it as its make code.
  if (e.make == 0) return std::nullopt;
  KeyStroke k{e.make};
  k.extended = e.extended;
  return k;
}

}  // namespace host::sdl
