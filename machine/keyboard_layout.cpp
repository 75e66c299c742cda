/*
 * Builds at compile time a table, indexed by make code, of the words each key gives in its four
 * shift states, and turns characters and key presses into scan codes with it. The table merges
 * explicit rows, three runs of letters and the function keys; wordsOf is the one way into it, and
 * the letter test and the character search both go through wordsOf. A caller typically passes the
 * result of keyForCharacter to queueKeyPress, which only appends bytes to the keyboard's queue.
 * Nothing here keeps state between calls.
 */
#include "machine/keyboard_layout.h"

#include <array>

namespace machine {
namespace layout {
namespace {
// A low byte of 0 means the key has a scan code but no character: w(0x0F, 0x00) is 0F00h, which is
// still a word, unlike kNone.
constexpr uint16_t w(uint8_t make, uint8_t character) {
  return uint16_t(make << 8 | character);
}

struct Row {
  uint8_t make;
  KeyWords words;
};

// The words of an AT BIOS for the US keyboard (scan-code set 1), key by key.
constexpr uint16_t N = kNone;
// The columns follow KeyWords: plain, Shift, Ctrl, Alt. The high byte of a word is not always the
// make code: Alt+1 is make 02h but gives 7800h.
constexpr Row kRows[] = {
    {0x01, {w(0x01, 0x1B), w(0x01, 0x1B), w(0x01, 0x1B), w(0x01, 0x00)}},
    {0x02, {w(0x02, '1'), w(0x02, '!'), N, w(0x78, 0)}},
    {0x03, {w(0x03, '2'), w(0x03, '@'), w(0x03, 0x00), w(0x79, 0)}},
    {0x04, {w(0x04, '3'), w(0x04, '#'), N, w(0x7A, 0)}},
    {0x05, {w(0x05, '4'), w(0x05, '$'), N, w(0x7B, 0)}},
    {0x06, {w(0x06, '5'), w(0x06, '%'), N, w(0x7C, 0)}},
    {0x07, {w(0x07, '6'), w(0x07, '^'), w(0x07, 0x1E), w(0x7D, 0)}},
    {0x08, {w(0x08, '7'), w(0x08, '&'), N, w(0x7E, 0)}},
    {0x09, {w(0x09, '8'), w(0x09, '*'), N, w(0x7F, 0)}},
    {0x0A, {w(0x0A, '9'), w(0x0A, '('), N, w(0x80, 0)}},
    {0x0B, {w(0x0B, '0'), w(0x0B, ')'), N, w(0x81, 0)}},
    {0x0C, {w(0x0C, '-'), w(0x0C, '_'), w(0x0C, 0x1F), w(0x82, 0)}},
    {0x0D, {w(0x0D, '='), w(0x0D, '+'), N, w(0x83, 0)}},
    {0x0E, {w(0x0E, 0x08), w(0x0E, 0x08), w(0x0E, 0x7F), w(0x0E, 0)}},
    {0x0F, {w(0x0F, 0x09), w(0x0F, 0x00), w(0x94, 0), w(0xA5, 0)}},
    {0x1A, {w(0x1A, '['), w(0x1A, '{'), w(0x1A, 0x1B), w(0x1A, 0)}},
    {0x1B, {w(0x1B, ']'), w(0x1B, '}'), w(0x1B, 0x1D), w(0x1B, 0)}},
    {0x1C, {w(0x1C, 0x0D), w(0x1C, 0x0D), w(0x1C, 0x0A), w(0x1C, 0)}},
    {0x27, {w(0x27, ';'), w(0x27, ':'), N, w(0x27, 0)}},
    {0x28, {w(0x28, '\''), w(0x28, '"'), N, w(0x28, 0)}},
    {0x29, {w(0x29, '`'), w(0x29, '~'), N, w(0x29, 0)}},
    {0x2B, {w(0x2B, '\\'), w(0x2B, '|'), w(0x2B, 0x1C), w(0x2B, 0)}},
    {0x33, {w(0x33, ','), w(0x33, '<'), N, w(0x33, 0)}},
    {0x34, {w(0x34, '.'), w(0x34, '>'), N, w(0x34, 0)}},
    {0x35, {w(0x35, '/'), w(0x35, '?'), N, w(0x35, 0)}},
    {0x37, {w(0x37, '*'), w(0x37, '*'), w(0x96, 0), w(0x37, 0)}},
    {0x39, {w(0x39, ' '), w(0x39, ' '), w(0x39, ' '), w(0x39, ' ')}},
    // The keypad: the shift column is its Num Lock side.
    {0x47, {w(0x47, 0), w(0x47, '7'), w(0x77, 0), N}},
    {0x48, {w(0x48, 0), w(0x48, '8'), w(0x8D, 0), N}},
    {0x49, {w(0x49, 0), w(0x49, '9'), w(0x84, 0), N}},
    {0x4A, {w(0x4A, '-'), w(0x4A, '-'), w(0x8E, 0), w(0x4A, 0)}},
    {0x4B, {w(0x4B, 0), w(0x4B, '4'), w(0x73, 0), N}},
    {0x4C, {N, w(0x4C, '5'), w(0x8F, 0), N}},
    {0x4D, {w(0x4D, 0), w(0x4D, '6'), w(0x74, 0), N}},
    {0x4E, {w(0x4E, '+'), w(0x4E, '+'), w(0x90, 0), w(0x4E, 0)}},
    {0x4F, {w(0x4F, 0), w(0x4F, '1'), w(0x75, 0), N}},
    {0x50, {w(0x50, 0), w(0x50, '2'), w(0x91, 0), N}},
    {0x51, {w(0x51, 0), w(0x51, '3'), w(0x76, 0), N}},
    {0x52, {w(0x52, 0), w(0x52, '0'), w(0x92, 0), N}},
    {0x53, {w(0x53, 0), w(0x53, '.'), w(0x93, 0), N}},
    {0x57, {w(0x85, 0), w(0x87, 0), w(0x89, 0), w(0x8B, 0)}},
    {0x58, {w(0x86, 0), w(0x88, 0), w(0x8A, 0), w(0x8C, 0)}},
};

// The letter keys in scan-code order: QWERTY's three rows.
constexpr struct {
  uint8_t firstMake;
  const char* letters;
} kLetterRows[] = {{0x10, "qwertyuiop"}, {0x1E, "asdfghjkl"}, {0x2C, "zxcvbnm"}};

// One more than the highest make code in the rows, 58h. A row beyond it would index outside the
// array and fail to compile, because the table is a constant expression.
constexpr size_t kTableSize = 0x59;

// Entries start as kNone in all four states through the defaults of KeyWords, so keys that no pass
// fills, such as Ctrl (1Dh), give no word.
constexpr std::array<KeyWords, kTableSize> buildTable() {
  std::array<KeyWords, kTableSize> t{};
  for (const Row& row : kRows) t[row.make] = row.words;
  for (const auto& r : kLetterRows) {
    for (uint8_t i = 0; r.letters[i] != 0; ++i) {
      const uint8_t make = uint8_t(r.firstMake + i);
      const char c = r.letters[i];
      // For 's', at index 1 of the row from 1Eh, make is 1Fh and the words are 1F73h, 1F53h, 1F13h
      // and 1F00h; Ctrl gives the letter's place in the alphabet, 19.
      t[make] = {w(make, uint8_t(c)), w(make, uint8_t(c - 'a' + 'A')),
                 w(make, uint8_t(c - 'a' + 1)), w(make, 0)};
    }
  }
  // F1-F10: 3Bh-44h plain, 54h-5Dh with Shift, 5Eh-67h with Ctrl, 68h-71h with Alt.
  for (uint8_t i = 0; i < 10; ++i) {
    t[scan::kF1 + i] = {w(uint8_t(0x3B + i), 0), w(uint8_t(0x54 + i), 0), w(uint8_t(0x5E + i), 0),
                        w(uint8_t(0x68 + i), 0)};
  }
  return t;
}

constexpr std::array<KeyWords, kTableSize> kTable = buildTable();
}  // namespace

KeyWords wordsOf(uint8_t make) {
  return make < kTable.size() ? kTable[make] : KeyWords{};
}

bool isLetterKey(uint8_t make) {
  const uint8_t c = uint8_t(wordsOf(make).plain);
  return wordsOf(make).plain != kNone && c >= 'a' && c <= 'z';
}

bool isKeypadDigitKey(uint8_t make) {
  return make >= scan::kHome && make <= scan::kDelete && make != 0x4A && make != 0x4E;
}
}  // namespace layout

std::optional<KeyPress> keyForCharacter(uint8_t character) {
  // Words without a character have a low byte of 0, so a search for 0 would wrongly match
  // Shift+Tab (0F00h).
  if (character == 0) return std::nullopt;
  // The main block only: the keypad's digits and signs are found on the main keys first.
  for (uint8_t make = 1; make < scan::kKeypadStar; ++make) {
    const layout::KeyWords k = layout::wordsOf(make);
    // The kNone test matters for character FFh, which equals the low byte of kNone and would
    // otherwise match a key that has no word.
    if (k.plain != layout::kNone && uint8_t(k.plain) == character) return KeyPress{make};
    if (k.shift != layout::kNone && uint8_t(k.shift) == character) {
      return KeyPress{make, /*shift=*/true};
    }
  }
  // The space bar's make code, 39h, lies past the end of the loop.
  if (character == ' ') return KeyPress{scan::kSpace};
  return std::nullopt;
}

namespace {
void press(Keyboard& keyboard, uint8_t make, bool extended) {
  if (extended) keyboard.queueScanCode(scan::kExtended);
  keyboard.queueScanCode(make);
}
void release(Keyboard& keyboard, uint8_t make, bool extended) {
  // The prefix goes before the break code as well, so a grey key sends four bytes in all.
  if (extended) keyboard.queueScanCode(scan::kExtended);
  keyboard.queueScanCode(uint8_t(make | scan::kBreak));
}
}  // namespace

void queueKeyPress(Keyboard& keyboard, const KeyPress& key) {
  if (key.make == 0) {
    if (key.altCode == 0) return;
    // Alt held while the decimal code is typed on the keypad; the BIOS stores it on release.
    constexpr uint8_t kKeypadDigit[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                          0x4C, 0x4D, 0x47, 0x48, 0x49};
    // For altCode 65 the digits are 0, 6, 5 and the loop starts at index 1, leaving out the
    // leading zero: 38h, 4Dh, CDh, 4Ch, CCh, B8h.
    const int digits[3] = {key.altCode / 100, key.altCode / 10 % 10, key.altCode % 10};
    keyboard.queueScanCode(scan::kAlt);
    for (int i = key.altCode >= 100 ? 0 : key.altCode >= 10 ? 1 : 2; i < 3; ++i) {
      keyboard.pressAndRelease(kKeypadDigit[digits[i]]);
    }
    keyboard.queueScanCode(uint8_t(scan::kAlt | scan::kBreak));
    return;
  }
  // The shift keys nest around the key and come up in reverse order, after its break code. Shift+1
  // queues 2Ah, 02h, 82h, AAh.
  if (key.ctrl) keyboard.queueScanCode(scan::kCtrl);
  if (key.alt) keyboard.queueScanCode(scan::kAlt);
  if (key.shift) keyboard.queueScanCode(scan::kLeftShift);
  press(keyboard, key.make, key.extended);
  release(keyboard, key.make, key.extended);
  if (key.shift) keyboard.queueScanCode(uint8_t(scan::kLeftShift | scan::kBreak));
  if (key.alt) keyboard.queueScanCode(uint8_t(scan::kAlt | scan::kBreak));
  if (key.ctrl) keyboard.queueScanCode(uint8_t(scan::kCtrl | scan::kBreak));
}

}  // namespace machine
