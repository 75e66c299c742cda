#include "host/keys.h"

#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <system_error>

namespace host {
namespace {
namespace scan = machine::scan;

struct KeyRow {
  uint8_t make;
  char plain;
  char shifted;
};

// The US layout's character keys in scan-code order.
constexpr std::array<KeyRow, 48> kCharacterKeys = {{
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},  {0x39, ' ', ' '},
}};

struct NamedKey {
  std::string_view name;
  KeyStroke key;
};

constexpr std::array<NamedKey, 9> kNamedKeys = {{
    {"esc", {scan::kEsc, 0x1B, false}},
    {"enter", {scan::kEnter, 0x0D, false}},
    {"space", {scan::kSpace, 0x20, false}},
    {"up", {scan::kUp, 0, false}},
    {"down", {scan::kDown, 0, false}},
    {"left", {scan::kLeft, 0, false}},
    {"right", {scan::kRight, 0, false}},
    {"backspace", {scan::kBackspace, 0x08, false}},
    {"tab", {scan::kTab, 0x09, false}},
}};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

std::optional<KeyStroke> keyForCharacter(char c) {
  for (const KeyRow& row : kCharacterKeys) {
    if (row.plain == c) return KeyStroke{row.make, uint8_t(c), false};
    if (row.shifted == c) return KeyStroke{row.make, uint8_t(c), true};
  }
  return std::nullopt;
}

std::optional<KeyStroke> keyNamed(std::string_view name) {
  if (name.size() == 1) return keyForCharacter(name[0]);
  const std::string n = lower(name);
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == n) return k.key;
  }
  // F1..F10 are the consecutive make codes 3Bh..44h.
  if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f' && n[1] != '0') {
    int k = 0;
    const auto [end, ec] = std::from_chars(n.data() + 1, n.data() + n.size(), k);
    if (ec == std::errc{} && end == n.data() + n.size() && k >= 1 && k <= 10) {
      return KeyStroke{uint8_t(scan::kF1 + k - 1), 0, false};
    }
  }
  return std::nullopt;
}

void queueKeyStroke(machine::Keyboard& keyboard, KeyStroke key) {
  if (key.shift) keyboard.queueScanCode(scan::kLeftShift);
  keyboard.pressAndRelease(key.make, key.character);
  if (key.shift) keyboard.queueScanCode(uint8_t(scan::kLeftShift | scan::kBreak));
}

}  // namespace host
