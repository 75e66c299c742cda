/*
 * Turns the browser's name for a key into the scan code a PC keyboard sends for it. The pairs
 * stand in a constant table ordered by name, which the compiler checks and pcKeyFor() searches by
 * halving. WebFrontend::takeKey() queues the result for the guest, on the press as it stands and
 * on the release with the break bit added. It also uses the make code as an index into arrays of
 * 128, so apart from Pause, which it handles earlier, make codes must stay below 0x80.
 */
#include "web/page_keys.h"

#include <algorithm>
#include <array>

#include "host/keys.h"

namespace web {
namespace {

// One key of the table. The name is a view of a string literal, which lives as long as the
// program, so the table needs no allocation and can be built at compile time.
struct Entry {
  std::string_view code;
  PcKey key;
};

// Inside the unnamed namespace this is an ordinary helper, not the program's entry point. It gives
// the same result as keypad() and plain(); the three names only group the rows of the table.
constexpr PcKey main(uint8_t make) {
  return {make, false};
}
constexpr PcKey keypad(uint8_t make) {
  return {make, false};
}
constexpr PcKey plain(uint8_t make) {
  return {make, false};
}
// The flag is what tells apart keys that share a make code: ArrowUp and Numpad8 are both 0x48, but
// only ArrowUp gets the prefix.
constexpr PcKey grey(uint8_t make) {
  return {make, true};
}

// Sorted by code, for the binary search below.
constexpr auto kTable = std::to_array<Entry>({
    {"AltLeft", plain(0x38)},
    {"AltRight", grey(0x38)},
    {"ArrowDown", grey(0x50)},
    {"ArrowLeft", grey(0x4B)},
    {"ArrowRight", grey(0x4D)},
    {"ArrowUp", grey(0x48)},
    {"Backquote", main(0x29)},
    {"Backslash", main(0x2B)},
    {"Backspace", main(0x0E)},
    {"BracketLeft", main(0x1A)},
    {"BracketRight", main(0x1B)},
    {"CapsLock", plain(0x3A)},
    {"Comma", main(0x33)},
    {"ControlLeft", plain(0x1D)},
    {"ControlRight", grey(0x1D)},
    {"Delete", grey(0x53)},
    {"Digit0", main(0x0B)},
    {"Digit1", main(0x02)},
    {"Digit2", main(0x03)},
    {"Digit3", main(0x04)},
    {"Digit4", main(0x05)},
    {"Digit5", main(0x06)},
    {"Digit6", main(0x07)},
    {"Digit7", main(0x08)},
    {"Digit8", main(0x09)},
    {"Digit9", main(0x0A)},
    {"End", grey(0x4F)},
    {"Enter", main(0x1C)},
    {"Equal", main(0x0D)},
    {"Escape", main(0x01)},
    {"F1", plain(0x3B)},
    {"F10", plain(0x44)},
    {"F11", plain(0x57)},
    {"F12", plain(0x58)},
    {"F2", plain(0x3C)},
    {"F3", plain(0x3D)},
    {"F4", plain(0x3E)},
    {"F5", plain(0x3F)},
    {"F6", plain(0x40)},
    {"F7", plain(0x41)},
    {"F8", plain(0x42)},
    {"F9", plain(0x43)},
    {"Home", grey(0x47)},
    {"Insert", grey(0x52)},
    {"IntlBackslash", main(0x2B)},
    {"KeyA", main(0x1E)},
    {"KeyB", main(0x30)},
    {"KeyC", main(0x2E)},
    {"KeyD", main(0x20)},
    {"KeyE", main(0x12)},
    {"KeyF", main(0x21)},
    {"KeyG", main(0x22)},
    {"KeyH", main(0x23)},
    {"KeyI", main(0x17)},
    {"KeyJ", main(0x24)},
    {"KeyK", main(0x25)},
    {"KeyL", main(0x26)},
    {"KeyM", main(0x32)},
    {"KeyN", main(0x31)},
    {"KeyO", main(0x18)},
    {"KeyP", main(0x19)},
    {"KeyQ", main(0x10)},
    {"KeyR", main(0x13)},
    {"KeyS", main(0x1F)},
    {"KeyT", main(0x14)},
    {"KeyU", main(0x16)},
    {"KeyV", main(0x2F)},
    {"KeyW", main(0x11)},
    {"KeyX", main(0x2D)},
    {"KeyY", main(0x15)},
    {"KeyZ", main(0x2C)},
    {"Minus", main(0x0C)},
    {"NumLock", plain(0x45)},
    {"Numpad0", keypad(0x52)},
    {"Numpad1", keypad(0x4F)},
    {"Numpad2", keypad(0x50)},
    {"Numpad3", keypad(0x51)},
    {"Numpad4", keypad(0x4B)},
    {"Numpad5", keypad(0x4C)},
    {"Numpad6", keypad(0x4D)},
    {"Numpad7", keypad(0x47)},
    {"Numpad8", keypad(0x48)},
    {"Numpad9", keypad(0x49)},
    {"NumpadAdd", keypad(0x4E)},
    {"NumpadDecimal", keypad(0x53)},
    {"NumpadDivide", grey(0x35)},
    {"NumpadEnter", grey(0x1C)},
    {"NumpadMultiply", keypad(0x37)},
    {"NumpadSubtract", keypad(0x4A)},
    {"PageDown", grey(0x51)},
    {"PageUp", grey(0x49)},
    {"Pause", plain(host::kPauseKey)},
    {"Period", main(0x34)},
    {"Quote", main(0x28)},
    {"ScrollLock", plain(0x46)},
    {"Semicolon", main(0x27)},
    {"ShiftLeft", plain(0x2A)},
    {"ShiftRight", plain(0x36)},
    {"Slash", main(0x35)},
    {"Space", main(0x39)},
    {"Tab", main(0x0F)},
});

// Compares each name with the one before it, character by character and not by number, so F10, F11
// and F12 stand between F1 and F2. The comparison is strict, so a name entered twice fails as
// well.
constexpr bool sorted() {
  for (size_t i = 1; i < kTable.size(); ++i) {
    if (!(kTable[i - 1].code < kTable[i].code)) return false;
  }
  return true;
}
// A row out of place would make the binary search miss keys that are in the table, so the build
// stops instead.
static_assert(sorted(), "keep the key table sorted by code");

}  // namespace

std::optional<PcKey> pcKeyFor(std::string_view code) {
  // Finds the first entry whose name is not less than the code, which need not be a match: F13 is
  // not in the table and lands on F2.
  const auto it = std::lower_bound(kTable.begin(), kTable.end(), code,
                                   [](const Entry& e, std::string_view c) { return e.code < c; });
  // The end must be tested first, since a code that sorts after Tab leaves no entry to read. The
  // comparison then turns away near misses such as F13, and takeKey() ignores a key that has no
  // result.
  if (it == kTable.end() || it->code != code) return std::nullopt;
  return it->key;
}

}  // namespace web
