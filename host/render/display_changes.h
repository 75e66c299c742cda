#pragma once
// Keeps a picture of the display and says which part of it changed since the last look, so a
// front-end redraws and sends only that. Text pages are compared cell by cell, the mode-13h
// frame row by row.
#include <cstdint>
#include <span>
#include <vector>

#include "host/render/indexed_frame.h"
#include "host/render/text_page.h"
#include "host/render/text_render.h"
#include "machine/machine.h"

namespace host::render {

struct DisplayChange {
  PixelRect changed;  // within the picture: the box around every change
  // One span a picture row (frame height entries, empty where nothing changed), so that two
  // figures far apart redraw themselves rather than the box around both. Valid until the
  // tracker's next update.
  std::span<const RowSpan> rows;
  bool pictureResized = false;  // the mode changed between text and graphics
  bool paletteChanged = false;  // the DAC changed: every pixel may look different
};

class DisplayTracker {
 public:
  // Brings the picture up to date with what `m` shows at machine time `at` (the blink phases
  // follow the time; a front-end woken between service points passes the time it woke for).
  DisplayChange update(const machine::Machine& m, uint64_t at);
  DisplayChange update(const machine::Machine& m) { return update(m, m.now()); }
  // Forget what was seen, so the next update reports the whole picture.
  void invalidate() { valid_ = false; }

  const IndexedFrame& frame() const { return frame_; }
  bool showsGraphics() const { return graphics_; }
  // Valid after an update in a text mode.
  const TextPage& textPage() const { return page_; }
  BlinkPhase blinkPhase() const { return phase_; }
  const machine::Vga::Dac& dac() const { return dac_; }
  // Whether anything on the page blinks (the cursor or a character), so the picture changes
  // with time alone.
  bool textBlinks() const;

 private:
  PixelRect updateGraphics(const machine::Memory& memory);
  PixelRect updateText(const TextPage& page, BlinkPhase phase);
  // Clears the spans of the last update, sized to the frame.
  void clearRows();
  void includeRect(const PixelRect& r);

  IndexedFrame frame_;
  std::vector<RowSpan> rows_;
  PixelRect lastChanged_;  // the rows of rows_ that may be set
  TextPage page_{};
  BlinkPhase phase_{};
  machine::Vga::Dac dac_{};
  uint32_t dacVersion_ = 0;
  bool graphics_ = false;
  bool valid_ = false;
};

}  // namespace host::render
