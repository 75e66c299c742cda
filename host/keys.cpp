#include "host/keys.h"

#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <system_error>

namespace host {
namespace {
namespace scan = machine::scan;

struct NamedKey {
  std::string_view name;
  KeyStroke key;
};

KeyStroke grey(uint8_t make) {
  KeyStroke k{make};
  k.extended = true;
  return k;
}

const std::array<NamedKey, 19>& namedKeys() {
  static const std::array<NamedKey, 19> keys = {{
      {"esc", {scan::kEsc}},
      {"enter", {scan::kEnter}},
      {"space", {scan::kSpace}},
      {"backspace", {scan::kBackspace}},
      {"tab", {scan::kTab}},
      {"up", grey(scan::kUp)},
      {"down", grey(scan::kDown)},
      {"left", grey(scan::kLeft)},
      {"right", grey(scan::kRight)},
      {"home", grey(scan::kHome)},
      {"end", grey(scan::kEnd)},
      {"pgup", grey(scan::kPageUp)},
      {"pgdn", grey(scan::kPageDown)},
      {"ins", grey(scan::kInsert)},
      {"del", grey(scan::kDelete)},
      {"pause", {kPauseKey}},
      {"break", {kBreakKey}},
      {"hash", {0x04, true}},  // '#' is Shift+3; a bare # starts a script comment
      {"f11", {scan::kF11}},
  }};
  return keys;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::optional<KeyStroke> plainKeyNamed(std::string_view name) {
  // Comes before the lower-casing, so "Y" keeps the Shift that tells it from "y".
  if (name.size() == 1) return keyForCharacter(name[0]);
  const std::string n = lower(name);
  for (const NamedKey& k : namedKeys()) {
    if (k.name == n) return k.key;
  }
  if (n == "f12") return KeyStroke{scan::kF12};
  // F1..F10 are the consecutive make codes 3Bh..44h.
  if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f' && n[1] != '0') {
    // The '0' test above refuses "f01", and the end test refuses "f1x". "f10" gives 3Bh + 9 = 44h;
    // F11 and F12 lie outside this run and were matched earlier.
    int k = 0;
    const auto [end, ec] = std::from_chars(n.data() + 1, n.data() + n.size(), k);
    if (ec == std::errc{} && end == n.data() + n.size() && k >= 1 && k <= 10) {
      return KeyStroke{uint8_t(scan::kF1 + k - 1)};
    }
  }
  return std::nullopt;
}
}  // namespace

std::optional<KeyStroke> keyForCharacter(char c) {
  // Bytes above 7Fh are refused whether char is signed (negative, so below 20h) or unsigned.
  if (c < 0x20 || c > 0x7E) return std::nullopt;
  return machine::keyForCharacter(uint8_t(c));
}

std::optional<KeyStroke> keyNamed(std::string_view name) {
  bool ctrl = false, alt = false, shift = false;
  // "Ctrl+", "Alt+", "Shift+" in any order; "+" itself stays a key ("Ctrl++").
  for (;;) {
    const size_t plus = name.find('+');
    // A '+' at the start or end is no separator. "Ctrl++" loses "Ctrl+", then stops at the
    // remaining "+", which is looked up as a character.
    if (plus == std::string_view::npos || plus == 0 || plus + 1 >= name.size()) break;
    const std::string prefix = lower(name.substr(0, plus));
    if (prefix == "ctrl") {
      ctrl = true;
    } else if (prefix == "alt") {
      alt = true;
    } else if (prefix == "shift") {
      shift = true;
    } else {
      return std::nullopt;
    }
    name.remove_prefix(plus + 1);
  }
  std::optional<KeyStroke> key = plainKeyNamed(name);
  if (!key) return std::nullopt;
  // Merged rather than assigned, because the key may bring its own Shift, as "hash" and "Y" do.
  key->ctrl = key->ctrl || ctrl;
  key->alt = key->alt || alt;
  key->shift = key->shift || shift;
  return key;
}

void queueKeyStroke(machine::Keyboard& keyboard, const KeyStroke& key) {
  if (key.make == kPauseKey && !key.ctrl) {
    // Pause is sent as one fixed sequence holding both press and release, so nothing is queued for
    // letting it go, and Alt or Shift in the stroke is ignored.
    for (const uint8_t b : {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}) keyboard.queueScanCode(b);
    return;
  }
  if (key.make == kPauseKey || key.make == kBreakKey) {
    // Ctrl+Pause: the keyboard sends Ctrl and E0h 46h, which the BIOS takes as Break.
    KeyStroke ctrlBreak{scan::kScrollLock};
    ctrlBreak.ctrl = true;
    ctrlBreak.extended = true;
    machine::queueKeyPress(keyboard, ctrlBreak);
    return;
  }
  machine::queueKeyPress(keyboard, key);
}

}  // namespace host
