/*
 * Turns a text page into palette-index pixels and works out when blinking changes them. A machine
 * time becomes a refresh frame number, which gives the two blink phases that drawing takes as
 * input. For each cell the attribute byte is decoded into colours, the glyph dots are fetched row
 * by row, and the underline and cursor are laid over them.
 */
#include "host/render/text_render.h"

#include "host/render/text_font.h"
#include "machine/clock.h"

namespace host::render {
namespace {
// The attribute controller's palette registers after a colour text mode set: colour 6 is
// brown (14h), colours 8-15 the bright ones (38h-3Fh) of the 64 EGA colours in the DAC.
constexpr uint8_t kColourRegisters[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                          0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
// Mode 7 shows black, normal and bright.
constexpr uint8_t kMonoBlack = 0x00, kMonoNormal = 0x07, kMonoBright = 0x3F;
constexpr int kUnderlineLine = 14;
constexpr uint8_t kBlinkBit = 0x80;
}  // namespace

uint64_t retraceFrameAt(uint64_t machineTime) {
  return machineTime * machine::kRetraceHz / machine::kPitHz;
}

BlinkPhase blinkPhaseAt(uint64_t machineTime) {
  const uint64_t frame = retraceFrameAt(machineTime);
  // Even groups of frames are on: frame 20 is in group 2 of eight, so the cursor shows, but in
  // group 1 of sixteen, so blinking characters are hidden.
  return {(frame / 8) % 2 == 0, (frame / 16) % 2 == 0};
}

uint64_t nextBlinkChangeAfter(uint64_t machineTime) {
  // Both phases change on multiples of 8 frames; the first whole count at or after the start
  // of the next such frame.
  const uint64_t next = (retraceFrameAt(machineTime) / 8 + 1) * 8;
  // Rounds up: with next = 24 a rounded-down time could still lie in frame 23, and a caller
  // waiting until then would find the phases unchanged.
  return (next * machine::kPitHz + machine::kRetraceHz - 1) / machine::kRetraceHz;
}

CellLook cellLook(uint8_t mode, uint8_t attribute) {
  CellLook look;
  look.blinks = (attribute & kBlinkBit) != 0;
  if (mode != kMonoMode) {
    look.foreground = kColourRegisters[attribute & 0x0F];
    // Bit 7 is masked off because it means blinking here, not a bright background: 9Eh gives 3Eh
    // on 01h, blinking.
    look.background = kColourRegisters[(attribute >> 4) & 0x07];
    return look;
  }
  // The mask drops the blink and bright bits, so 08h and 80h are as black as 00h, and F8h is
  // reversed like 70h.
  const uint8_t kind = attribute & 0x77;
  if (kind == 0x00) {
    look.foreground = look.background = kMonoBlack;
  } else if (kind == 0x70) {
    look.foreground = kMonoBlack;
    look.background = kMonoNormal;
  } else {
    look.foreground = (attribute & 0x08) ? kMonoBright : kMonoNormal;
    look.background = kMonoBlack;
    look.underline = (attribute & 0x07) == 0x01;
  }
  return look;
}

uint16_t glyphRowDots(uint8_t character, int line) {
  const uint8_t dots = textFont8x16()[character * kCellHeight + line];
  const bool lineGraphics = character >= 0xC0 && character <= 0xDF;
  return uint16_t(dots << 1 | (lineGraphics ? (dots & 1) : 0));
}

void renderTextCell(const TextPage& page, int row, int col, BlinkPhase phase, IndexedFrame& out) {
  const uint8_t character = page.character(row, col);
  const CellLook look = cellLook(page.mode, page.attribute(row, col));
  const bool showForeground = !look.blinks || phase.charactersOn;
  const bool cursorHere =
      phase.cursorOn && page.cursor.visible && page.cursorRow == row && page.cursorColumn == col;
  const int dotWidth = page.columns == 40 ? 2 : 1;  // 40 columns: each dot twice as wide
  const int x0 = col * kCellWidth * dotWidth;
  const int y0 = row * kCellHeight;
  for (int line = 0; line < kCellHeight; ++line) {
    uint16_t dots = showForeground ? glyphRowDots(character, line) : 0;
    if (look.underline && line == kUnderlineLine && showForeground) dots = 0x1FF;
    // Comes last so that the cursor covers the glyph, and it ignores showForeground, so it shows
    // over a character blinked off.
    if (cursorHere && line >= page.cursor.first && line <= page.cursor.last) dots = 0x1FF;
    uint8_t* pixel = &out.pixels[size_t(y0 + line) * out.width + size_t(x0)];
    for (int dot = 0; dot < kCellWidth; ++dot) {
      const uint8_t colour = (dots & (0x100 >> dot)) ? look.foreground : look.background;
      for (int d = 0; d < dotWidth; ++d) *pixel++ = colour;
    }
  }
}

void renderTextPage(const TextPage& page, BlinkPhase phase, IndexedFrame& out) {
  if (out.width != kTextWidth || out.height != kTextHeight) out.resize(kTextWidth, kTextHeight);
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < page.columns; ++col) renderTextCell(page, row, col, phase, out);
  }
}

}  // namespace host::render
