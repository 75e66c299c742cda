/*
 * Checks that a key name or a single character turns into a make code, a character and a Shift
 * flag, and that queuing the result gives the bytes a guest reads. An unknown name yields an empty
 * result, not an exception.
 */
#include "host/keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Keys, NamesAndCharactersGiveTheirMakeCodeAndCharacter) {
  const struct {
    const char* name;
    uint8_t make;
    uint8_t character;
    // Names match in either case ("Esc", "esc"), but single characters do not: "y" and "Y" share
    // make code 0x15 and differ in this flag.
    bool shift;
  } cases[] = {
      {"Esc", 0x01, 0x1B, false},   {"esc", 0x01, 0x1B, false}, {"Enter", 0x1C, 0x0D, false},
      {"Space", 0x39, 0x20, false}, {"Up", 0x48, 0, false},     {"Down", 0x50, 0, false},
      {"Left", 0x4B, 0, false},     {"Right", 0x4D, 0, false},  {"Backspace", 0x0E, 0x08, false},
      {"Tab", 0x0F, 0x09, false},   {"F1", 0x3B, 0, false},     {"F10", 0x44, 0, false},
      {"y", 0x15, 'y', false},      {"Y", 0x15, 'Y', true},     {"5", 0x06, '5', false},
      {":", 0x27, ':', true},       {"\\", 0x2B, '\\', false},  {"?", 0x35, '?', true},
      {"~", 0x29, '~', true},       {"\"", 0x28, '"', true},
  };
  for (const auto& c : cases) {
    const auto key = host::keyNamed(c.name);
    ASSERT_TRUE(key) << c.name;
    EXPECT_EQ(key->make, c.make) << c.name;
    EXPECT_EQ(key->character, c.character) << c.name;
    EXPECT_EQ(key->shift, c.shift) << c.name;
  }
}

TEST(Keys, UnknownNamesAreRefused) {
  for (const char* name : {"F0", "F11", "F01", "Escape", "", "yy", "\x80", "\t"}) {
    EXPECT_FALSE(host::keyNamed(name)) << name;
  }
}

TEST(Keys, ShiftedCharacterIsWrappedInLeftShift) {
  machine::Keyboard keyboard;
  // One stroke must give four codes, with Shift released last so that the letter's make and break
  // both fall inside it.
  host::queueKeyStroke(keyboard, *host::keyNamed("A"));
  std::vector<std::pair<uint8_t, uint8_t>> bytes;
  while (keyboard.hasPending()) {
    keyboard.latchNext();
    bytes.push_back({keyboard.port60(), keyboard.latchedCharacter()});
  }
  const std::vector<std::pair<uint8_t, uint8_t>> expected = {
      {0x2A, 0}, {0x1E, 'A'}, {0x9E, 0}, {0xAA, 0}};
  EXPECT_EQ(bytes, expected);
}

}  // namespace
