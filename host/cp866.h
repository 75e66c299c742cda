#pragma once
// The characters of code page 866 as a VGA text screen shows them, in Unicode.
#include <cstdint>
#include <optional>
#include <string>

namespace host {

// What the byte shows on screen: 00h as a blank, 01h-1Fh and 7Fh as the VGA's symbols
// (smileys, arrows, ...), 80h-FFh as Cyrillic letters, box drawing and the rest of cp866.
char32_t cp866ToUnicode(uint8_t c);
// The cp866 byte that shows `u`, or nothing when no byte does (00h is never returned).
std::optional<uint8_t> unicodeToCp866(char32_t u);
// Appends the UTF-8 encoding of `u`.
void appendUtf8(std::string& out, char32_t u);
// The UTF-8 text of one cp866 byte.
std::string cp866ToUtf8(uint8_t c);

}  // namespace host
