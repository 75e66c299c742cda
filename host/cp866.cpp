/*
 * Translates between code page 866 bytes and Unicode and encodes code points as UTF-8. Decoding
 * combines three tables with arithmetic for the ranges that run in step with Unicode; encoding to
 * cp866 searches that same decoder, so a table change alters both directions.
 */
#include "host/cp866.h"

#include <array>

namespace host {
namespace {
// 00h-1Fh: the glyphs a VGA shows for the control codes (00h is blank).
constexpr std::array<char16_t, 32> kLow = {
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC'};

// B0h-DFh: shades and box drawing, as in code page 437.
constexpr std::array<char16_t, 48> kBoxes = {
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580'};

// F0h-FFh.
constexpr std::array<char16_t, 16> kHigh = {
    u'\u0401', u'\u0451', u'\u0404', u'\u0454', u'\u0407', u'\u0457', u'\u040E', u'\u045E',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u2116', u'\u00A4', u'\u25A0', u'\u00A0'};
}  // namespace

char32_t cp866ToUnicode(uint8_t c) {
  if (c < 0x20) return kLow[c];
  if (c < 0x7F) return c;
  if (c == 0x7F) return U'\u2302';
  // The 48 letters at 80h-AFh are consecutive in Unicode: AFh gives U+0410 + 2Fh = U+043F. The
  // remaining 16 follow at E0h, after the box drawing.
  if (c < 0xB0) return U'\u0410' + (c - 0x80);  // А..Я, а..п
  if (c < 0xE0) return kBoxes[c - 0xB0];
  if (c < 0xF0) return U'\u0440' + (c - 0xE0);  // р..я
  return kHigh[c - 0xF0];
}

std::optional<uint8_t> unicodeToCp866(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return uint8_t(u);
  // The counter is an int because a uint8_t would wrap before reaching 256 and never end the loop.
  // Control characters such as line feed match nothing, since 01h-1Fh decode to symbols: U+263A
  // gives 01h, but U+000A gives no byte.
  for (int c = 1; c < 256; ++c) {
    if (cp866ToUnicode(uint8_t(c)) == u) return uint8_t(c);
  }
  return std::nullopt;
}

void appendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out.push_back(char(u));
  } else if (u < 0x800) {
    // Two bytes carry 5 and 6 bits: U+0410 becomes D0 90.
    out.push_back(char(0xC0 | (u >> 6)));
    out.push_back(char(0x80 | (u & 0x3F)));
  } else if (u < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits: U+2588 becomes E2 96 88.
    out.push_back(char(0xE0 | (u >> 12)));
    out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(char(0x80 | (u & 0x3F)));
  } else {
    // The cp866 tables hold char16_t values, so their characters never need this four-byte form.
    out.push_back(char(0xF0 | (u >> 18)));
    out.push_back(char(0x80 | ((u >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(char(0x80 | (u & 0x3F)));
  }
}

std::string cp866ToUtf8(uint8_t c) {
  std::string s;
  appendUtf8(s, cp866ToUnicode(c));
  return s;
}

}  // namespace host
