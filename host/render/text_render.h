#pragma once
// Text modes as a VGA draws them: 9 x 16 dot cells on 720 x 400 pixels, the attribute
// controller's colours, blinking characters and the blinking cursor.
#include <cstdint>

#include "host/render/indexed_frame.h"
#include "host/render/text_page.h"

namespace host::render {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr uint16_t kTextWidth = 720;
constexpr uint16_t kTextHeight = 400;

// The VGA blinks the cursor every 8 frames and blinking characters every 16 frames of the
// 70 Hz refresh.
struct BlinkPhase {
  bool cursorOn = true;
  bool charactersOn = true;
  friend bool operator==(BlinkPhase, BlinkPhase) = default;
};
uint64_t retraceFrameAt(uint64_t machineTime);
BlinkPhase blinkPhaseAt(uint64_t machineTime);
// The first machine time after `machineTime` at which a blink phase changes.
uint64_t nextBlinkChangeAfter(uint64_t machineTime);

// What a cell's attribute byte shows in `mode`, as DAC indices.
struct CellLook {
  uint8_t foreground = 0;
  uint8_t background = 0;
  bool blinks = false;     // the foreground shows only while characters are on
  bool underline = false;  // mode 7 only
  friend bool operator==(CellLook, CellLook) = default;
};
CellLook cellLook(uint8_t mode, uint8_t attribute);

// Dots of one glyph row across the 9-dot cell: bit 8 is the leftmost dot. C0h-DFh repeat
// their eighth dot in the ninth so that line graphics join up.
uint16_t glyphRowDots(uint8_t character, int line);

// Draws one cell (row, col) of `page` into `out`, which must be kTextWidth x kTextHeight.
void renderTextCell(const TextPage& page, int row, int col, BlinkPhase phase, IndexedFrame& out);
// The whole page; `out` is resized to kTextWidth x kTextHeight.
void renderTextPage(const TextPage& page, BlinkPhase phase, IndexedFrame& out);

}  // namespace host::render
