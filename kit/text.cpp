// Texts in the current bitmap font.
#include "kit/text.h"

#include <cstring>

#include "kit/arith.h"

namespace kit {

namespace {

constexpr int16_t kScratchSide = 30;  // room for the largest glyph (441 pixels at most)

bool hasGlyph(uint8_t code) {
  return code >= kFirstGlyphCode && code <= kLastGlyphCode;
}

FarPtr currentFontOf(const Program& p) {
  // Measuring or drawing before a selection is a fault in the program, not in its input.
  if (p.currentFont == FarPtr{}) p.pc.fault("text drawn before a font was selected");
  return p.currentFont;
}

}  // namespace

// The fonts are placed into the load image on their first selection, so each program carries
// only the fonts it selects. The large font is the program's own choice: the kit names none,
// so a program that draws no large text links none.
void selectLargeFont(Program& p) {
  if (p.placed.largeFont == FarPtr{}) {
    if (p.largeFontBlock.empty()) p.pc.fault("no large font chosen");
    p.placed.largeFont = platform::placeConstant(p, p.largeFontBlock);
  }
  p.currentFont = p.placed.largeFont;
}

void selectSmallFont(Program& p) {
  if (p.placed.smallFont == FarPtr{}) {
    p.placed.smallFont = platform::placeConstant(p, data::smallFontBlock());
  }
  p.currentFont = p.placed.smallFont;
}

FarPtr glyphOf(const Program& p, uint8_t code) {
  const FarPtr font = currentFontOf(p);
  uint16_t offset = 0;
  if (hasGlyph(code)) offset = p.pc.read16(font.plus(uint16_t((code - kFirstGlyphCode) * 2)));
  return font.plus(uint16_t(kGlyphAreaOffset + offset));
}

int16_t textWidth(const Program& p, const char* text, int16_t length) {
  while (length > 0 && text[length - 1] == ' ') --length;
  int16_t width = 0;
  for (int16_t i = 0; i < length; ++i) {
    // Codes without a glyph measure as glyph 0, which glyphOf gives for them.
    width = int16_t(width + imageCols(p, glyphOf(p, uint8_t(text[i]))));
  }
  return width;
}

void drawText(Program& p, const char* text, int16_t length, FarPtr target, int16_t row, int16_t col,
              const uint8_t* slots) {
  // The scratch is handed back at once: it costs nothing and stays usable until the next
  // allocation, which nothing here makes.
  const FarPtr scratch = allocImage(p, kScratchSide, kScratchSide);
  releaseImagesFrom(p, scratch);
  for (int16_t i = 0; i < length; ++i) {
    const auto code = uint8_t(text[i]);
    const FarPtr glyph = glyphOf(p, code);
    const uint16_t cols = imageCols(p, glyph);
    if (hasGlyph(code)) {
      const uint32_t bytes = imageBytes(imageRows(p, glyph), cols);
      platform::moveBytes(p.pc.bytes(scratch), p.pc.bytes(glyph), bytes);
      if (slots != nullptr) recolourImage(p, scratch, slots);
      copyImage(p, scratch, target, row, col, transparent);
    }
    col = int16_t(col + cols);  // low 16 bits: the advance runs on past any edge
  }
}

void drawTextCentred(Program& p, const char* text, int16_t length, FarPtr target, int16_t row,
                     int16_t centreCol, const uint8_t* slots) {
  const int16_t col = int16_t(centreCol - textWidth(p, text, length) / 2);
  drawText(p, text, length, target, row, col, slots);
}

void drawString(Program& p, const char* text, FarPtr target, int16_t row, int16_t col,
                const uint8_t* slots) {
  drawText(p, text, stringLength(text), target, row, col, slots);
}

void drawStringCentred(Program& p, const char* text, FarPtr target, int16_t row, int16_t centreCol,
                       const uint8_t* slots) {
  drawTextCentred(p, text, stringLength(text), target, row, centreCol, slots);
}

}  // namespace kit
