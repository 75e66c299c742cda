#pragma once
// Bitmap-font texts: the current font, measuring, and drawing left-aligned or centred into any
// Image or the Screen, coloured through a slot table (or with the glyphs' own values).
#include <cstdint>

#include "kit/image.h"
#include "kit/program.h"

namespace kit {

// Font block layout: glyph index words for codes 33..241, then the glyph-area size word, then
// the glyph area of Images.
constexpr uint8_t kFirstGlyphCode = 33;
constexpr uint8_t kLastGlyphCode = 241;
constexpr uint16_t kGlyphAreaOffset = 420;

void selectLargeFont(Program& p);
void selectSmallFont(Program& p);

// The glyph Image of a code of the current font; codes without one give glyph 0.
FarPtr glyphOf(const Program& p, uint8_t code);

int16_t textWidth(const Program& p, const char* text, int16_t length);
void drawText(Program& p, const char* text, int16_t length, FarPtr target, int16_t row, int16_t col,
              const uint8_t* slots);
void drawTextCentred(Program& p, const char* text, int16_t length, FarPtr target, int16_t row,
                     int16_t centreCol, const uint8_t* slots);
void drawString(Program& p, const char* text, FarPtr target, int16_t row, int16_t col,
                const uint8_t* slots);
void drawStringCentred(Program& p, const char* text, FarPtr target, int16_t row, int16_t centreCol,
                       const uint8_t* slots);

}  // namespace kit
