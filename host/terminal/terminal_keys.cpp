#include "host/terminal/terminal_keys.h"

#include <array>
#include <charconv>
#include <optional>
#include <vector>

#include "host/cp866.h"

namespace host::terminal {
namespace {
namespace scan = machine::scan;

constexpr char kEsc = 0x1B;

KeyStroke noCharacter(uint8_t make) {
  return KeyStroke{make};
}

// The cursor block and the editing keys above it are the grey keys.
KeyStroke greyKey(uint8_t make) {
  KeyStroke k{make};
  k.extended = true;
  return k;
}

std::optional<TerminalKey> characterKey(char c) {
  return keyForCharacter(c);
}

TerminalKey withCtrl(KeyStroke k) {
  k.ctrl = true;
  return k;
}

// Control codes 00h-1Fh and 7Fh: the keys that give them.
std::optional<TerminalKey> controlKey(uint8_t c) {
  switch (c) {
    case 0x0D:
      return TerminalKey{scan::kEnter};
    case 0x09:
      return TerminalKey{scan::kTab};
    case 0x7F:
    case 0x08:
      return TerminalKey{scan::kBackspace};
    case 0x00:
      return withCtrl(KeyStroke{0x03});  // Ctrl+2 (Ctrl+@)
    default:
      break;
  }
  if (c >= 0x01 && c <= 0x1A) return withCtrl(*keyForCharacter(char('a' + c - 1)));
  constexpr std::array<char, 4> kPunctuation = {'\\', ']', '6', '-'};  // 1Ch-1Fh
  if (c >= 0x1C && c <= 0x1F) return withCtrl(*keyForCharacter(kPunctuation[c - 0x1C]));
  return std::nullopt;
}

// A character no key of the US layout gives (Cyrillic letters, box drawing) is typed as Alt
// and its cp866 code on the keypad, which the BIOS turns into that character.
std::optional<TerminalKey> unicodeKey(char32_t u) {
  const auto character = unicodeToCp866(u);
  if (!character || *character == 0) return std::nullopt;
  KeyStroke k;
  k.altCode = *character;
  return k;
}

// The xterm modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4).
void applyModifiers(TerminalKey& key, int parameter) {
  if (parameter < 2) return;
  const int bits = parameter - 1;
  key.shift = key.shift || (bits & 1);
  key.alt = bits & 2;
  key.ctrl = bits & 4;
}

std::optional<KeyStroke> finalKey(char final) {
  switch (final) {
    case 'A':
      return greyKey(scan::kUp);
    case 'B':
      return greyKey(scan::kDown);
    case 'C':
      return greyKey(scan::kRight);
    case 'D':
      return greyKey(scan::kLeft);
    case 'H':
      return greyKey(0x47);  // Home
    case 'F':
      return greyKey(0x4F);  // End
    case 'P':
      return noCharacter(scan::kF1);
    case 'Q':
      return noCharacter(uint8_t(scan::kF1 + 1));
    case 'R':
      return noCharacter(uint8_t(scan::kF1 + 2));
    case 'S':
      return noCharacter(uint8_t(scan::kF1 + 3));
    case 'Z':
      return KeyStroke{scan::kTab, true};  // Shift+Tab
    default:
      return std::nullopt;
  }
}

// ESC [ n ~ as sent for the editing keys and F-keys.
std::optional<KeyStroke> tildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return greyKey(0x47);  // Home
    case 2:
      return greyKey(0x52);  // Insert
    case 3:
      return greyKey(0x53);  // Delete
    case 4:
    case 8:
      return greyKey(0x4F);  // End
    case 5:
      return greyKey(0x49);  // Page Up
    case 6:
      return greyKey(0x51);  // Page Down
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return noCharacter(uint8_t(scan::kF1 + n - 11));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return noCharacter(uint8_t(scan::kF1 + 5 + n - 17));
    case 23:
      return noCharacter(0x57);  // F11
    case 24:
      return noCharacter(0x58);  // F12
    default:
      return std::nullopt;
  }
}

std::vector<int> parameters(std::string_view text) {
  std::vector<int> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(';', start), text.size());
    int value = 0;
    std::from_chars(text.data() + start, text.data() + end, value);
    out.push_back(value);
    start = end + 1;
  }
  return out;
}
}  // namespace

void KeyDecoder::feed(std::string_view bytes, int64_t nowNanos) {
  if (pending_.empty() && !bytes.empty()) pendingSince_ = nowNanos;
  pending_.append(bytes);
  decode(false);
  if (!pending_.empty()) pendingSince_ = nowNanos;
}

void KeyDecoder::expire(int64_t nowNanos) {
  if (!pending_.empty() && nowNanos - pendingSince_ >= kEscapeTimeoutNanos) decode(true);
}

void KeyDecoder::decode(bool timedOut) {
  while (!pending_.empty()) {
    const size_t used = decodeOne(timedOut);
    if (used == 0) return;
    pending_.erase(0, used);
  }
}

size_t KeyDecoder::decodeOne(bool timedOut) {
  const auto c = static_cast<uint8_t>(pending_[0]);
  if (c == kEsc) return decodeEscape(timedOut);
  if (c >= 0x80) {
    const size_t used = decodeUtf8();
    return used == 0 && timedOut ? pending_.size() : used;  // a cut-off character is dropped
  }
  const auto key = c < 0x20 || c == 0x7F ? controlKey(c) : characterKey(char(c));
  if (key) keys_.push_back(*key);
  return 1;
}

size_t KeyDecoder::decodeEscape(bool timedOut) {
  if (pending_.size() == 1) {
    if (!timedOut) return 0;
    keys_.push_back(TerminalKey{scan::kEsc});
    return 1;
  }
  const char second = pending_[1];
  if (second == '[' || second == 'O') {
    // CSI or SS3: parameter bytes, then one final byte 40h-7Eh.
    size_t end = 2;
    if (second == '[' && end < pending_.size() && pending_[end] == '[') ++end;  // Linux console
    while (end < pending_.size() && (pending_[end] < 0x40 || pending_[end] > 0x7E)) ++end;
    if (end >= pending_.size()) {
      if (!timedOut) return 0;
      if (pending_.size() == 2) {  // Alt+[ or Alt+O after all
        auto key = characterKey(second);
        if (key) {
          key->alt = true;
          keys_.push_back(*key);
        }
      }
      return pending_.size();
    }
    const std::string_view body(pending_.data() + 2, end - 2);
    const char final = pending_[end];
    std::optional<KeyStroke> stroke;
    int modifier = 0;
    if (!body.empty() && body[0] == '[') {
      // The Linux console's F1-F5: ESC [ [ A..E.
      if (final >= 'A' && final <= 'E') stroke = noCharacter(uint8_t(scan::kF1 + final - 'A'));
    } else {
      const std::vector<int> p = parameters(body);
      if (final == '~') {
        stroke = tildeKey(p[0]);
        if (p.size() > 1) modifier = p[1];
      } else {
        stroke = finalKey(final);
        if (p.size() > 1) modifier = p[1];
      }
    }
    if (stroke) {
      TerminalKey key = *stroke;
      applyModifiers(key, modifier);
      keys_.push_back(key);
    }
    return end + 1;
  }
  // Esc followed by a control code (Esc, Enter, Backspace) is the Esc key and then that key:
  // a DOS user clears the line and presses Enter far more often than Alt+Enter.
  const auto c = static_cast<uint8_t>(second);
  if (c < 0x20 || c == 0x7F) {
    keys_.push_back(TerminalKey{scan::kEsc});
    return 1;
  }
  // Alt with a key: ESC and the key's character.
  auto key = characterKey(second);
  if (key) {
    key->alt = true;
    keys_.push_back(*key);
  }
  return 2;
}

size_t KeyDecoder::decodeUtf8() {
  const auto lead = static_cast<uint8_t>(pending_[0]);
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length == 1) return 1;  // a stray continuation byte
  if (pending_.size() < length) return 0;
  char32_t u = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto b = static_cast<uint8_t>(pending_[i]);
    if ((b & 0xC0) != 0x80) return i;  // broken: drop what was read
    u = (u << 6) | (b & 0x3F);
  }
  if (const auto key = unicodeKey(u)) keys_.push_back(*key);
  return length;
}

HostKey hostKeyFor(const TerminalKey& key) {
  if (!key.ctrl || key.alt || key.shift) return HostKey::kNone;
  if (key.make == machine::scan::kF1 + 8 || key.make == 0x1B) return HostKey::kPowerOff;
  if (key.make == machine::scan::kF12) return HostKey::kCtrlAltDel;
  if (key.make == machine::scan::kF11) return HostKey::kZoom;
  return HostKey::kNone;
}

void queueTerminalKey(machine::Keyboard& keyboard, const TerminalKey& key) {
  queueKeyStroke(keyboard, key);
}

}  // namespace host::terminal
