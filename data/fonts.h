#pragma once
// The three font blocks, generated from data/fonts/*.txt: a 209-word glyph index for codes
// 33..241 (offsets into the glyph area), the glyph-area size word, then the glyph area of
// Images (rows word, cols word, pixels) whose values are colour slots.
#include <cstdint>
#include <span>

namespace data {

std::span<const uint8_t> largeFontBlock();
std::span<const uint8_t> smallFontBlock();
std::span<const uint8_t> installLargeFontBlock();  // INSTALL.EXE's large font

}  // namespace data
