/*
 * Compares what the machine displays with a kept copy and redraws only what differs, reporting it
 * as a bounding box and as one span per picture row. An update settles the mode and palette first,
 * clears the previous spans, then hands over to the graphics or the text comparison. Both refresh
 * frame_ and the spans together, and while valid_ is false they rebuild the whole picture instead.
 * The returned spans point into rows_, so the next update overwrites them.
 */
#include "host/render/display_changes.h"

#include <algorithm>
#include <cstring>

#include "host/render/display.h"

namespace host::render {

DisplayChange DisplayTracker::update(const machine::Machine& m, uint64_t at) {
  DisplayChange change;
  const machine::Memory& memory = m.memory();
  const bool graphics = isGraphicsMode(memory.read8(machine::bda::kVideoMode));
  // A first look, invalidate() and a switch between text and graphics all take this path, so
  // pictureResized is set for each of them.
  if (!valid_ || graphics != graphics_) {
    change.pictureResized = !valid_ || graphics != graphics_;
    graphics_ = graphics;
    valid_ = false;
  }
  if (!valid_ || m.vga().dacVersion() != dacVersion_) {
    // The version moves on every DAC write; the colours may still be the same.
    if (!valid_ || m.vga().dac() != dac_) change.paletteChanged = true;
    dac_ = m.vga().dac();
    dacVersion_ = m.vga().dacVersion();
  }
  clearRows();
  if (graphics) {
    change.changed = updateGraphics(memory);
  } else {
    change.changed = updateText(readTextPage(memory), blinkPhaseAt(at));
  }
  valid_ = true;
  // frame_ holds DAC indices, so new colours alone leave it unchanged and the comparison finds
  // nothing; the whole picture has to be reported here.
  if (change.paletteChanged) change.changed = {0, 0, frame_.width, frame_.height};
  if (rows_.size() != frame_.height) rows_.assign(frame_.height, RowSpan{});
  if (change.paletteChanged || change.pictureResized) includeRect(change.changed);
  lastChanged_ = change.changed;
  change.rows = rows_;
  return change;
}

// Resets just the rows inside lastChanged_, so that box must cover every span set since; after an
// idle update it is empty and nothing is cleared.
void DisplayTracker::clearRows() {
  const int end = std::min(lastChanged_.y1, int(rows_.size()));
  for (int y = lastChanged_.y0; y < end; ++y) rows_[size_t(y)] = {};
  lastChanged_ = {};
}

void DisplayTracker::includeRect(const PixelRect& r) {
  if (rows_.size() != frame_.height) rows_.assign(frame_.height, RowSpan{});
  for (int y = r.y0; y < r.y1; ++y) rows_[size_t(y)].include(r.x0, r.x1);
}

bool DisplayTracker::textBlinks() const {
  if (graphics_ || !valid_) return false;
  if (page_.cursor.visible && page_.cursorInside()) return true;
  // Cells are pairs of character and attribute bytes, and bit 7 of the attribute makes the
  // character blink.
  for (int i = 0; i < page_.columns * kTextRows; ++i) {
    if (page_.cells[size_t(i) * 2 + 1] & 0x80) return true;
  }
  return false;
}

PixelRect DisplayTracker::updateGraphics(const machine::Memory& memory) {
  const uint8_t* screen = memory.at(machine::addr::kScreen);
  if (!valid_) {
    captureGraphicsFrame(memory, frame_);
    const PixelRect all{0, 0, kGraphicsWidth, kGraphicsHeight};
    includeRect(all);
    return all;
  }
  if (rows_.size() != frame_.height) rows_.assign(frame_.height, RowSpan{});
  PixelRect changed;
  for (int y = 0; y < kGraphicsHeight; ++y) {
    const uint8_t* now = screen + y * kGraphicsWidth;
    uint8_t* seen = &frame_.pixels[size_t(y) * kGraphicsWidth];
    if (std::memcmp(now, seen, kGraphicsWidth) == 0) continue;
    // memcmp found a difference, so both scans stop inside the row. Changes at columns 10 and 50
    // give the span [10, 51), and the pixels between are copied too.
    int first = 0;
    while (now[first] == seen[first]) ++first;
    int last = kGraphicsWidth - 1;
    while (now[last] == seen[last]) --last;
    std::memcpy(seen + first, now + first, size_t(last - first + 1));
    changed.include({first, y, last + 1, y + 1});
    rows_[size_t(y)] = {first, last + 1};
  }
  return changed;
}

PixelRect DisplayTracker::updateText(const TextPage& page, BlinkPhase phase) {
  const int cellWidth = kCellWidth * (page.columns == 40 ? 2 : 1);
  auto cellRect = [&](int row, int col) {
    return PixelRect{col * cellWidth, row * kCellHeight, (col + 1) * cellWidth,
                     (row + 1) * kCellHeight};
  };
  if (!valid_ || page.mode != page_.mode || page.columns != page_.columns) {
    page_ = page;
    phase_ = phase;
    renderTextPage(page_, phase_, frame_);
    const PixelRect all{0, 0, kTextWidth, kTextHeight};
    includeRect(all);
    return all;
  }
  const bool blinkFlipped = phase.charactersOn != phase_.charactersOn;
  const bool cursorChanged = page.cursorRow != page_.cursorRow ||
                             page.cursorColumn != page_.cursorColumn ||
                             !(page.cursor == page_.cursor) || phase.cursorOn != phase_.cursorOn;
  const bool cellsChanged = page.cells != page_.cells;
  if (!cellsChanged && !cursorChanged && !blinkFlipped) return {};  // an idle screen
  // The old page is kept for comparing cells and for erasing the cursor where it stood; redraw
  // reads page_ and phase_, so they must be replaced before it runs.
  const TextPage old = page_;
  page_ = page;
  phase_ = phase;
  PixelRect changed;
  auto redraw = [&](int row, int col) {
    // The cursor may lie outside the page, and then there is no cell to draw.
    if (row >= kTextRows || col >= page.columns) return;
    renderTextCell(page_, row, col, phase_, frame_);
    changed.include(cellRect(row, col));
    includeRect(cellRect(row, col));
  };
  if (cellsChanged || blinkFlipped) {
    for (int row = 0; row < kTextRows; ++row) {
      for (int col = 0; col < page.columns; ++col) {
        const bool dirty = page.character(row, col) != old.character(row, col) ||
                           page.attribute(row, col) != old.attribute(row, col) ||
                           (blinkFlipped && (page.attribute(row, col) & 0x80));
        if (dirty) redraw(row, col);
      }
    }
  }
  if (cursorChanged) {
    redraw(old.cursorRow, old.cursorColumn);
    redraw(page.cursorRow, page.cursorColumn);
  }
  return changed;
}

}  // namespace host::render
