#pragma once
// What the terminal shows of the machine, as the bytes that bring it up to date: the
// display's changes made into cells (or a picture), and the cells into what differs. It knows
// no terminal device; the front-end writes the bytes, a benchmark counts them.
#include <cstdint>
#include <optional>
#include <string>

#include "host/render/display_changes.h"
#include "host/render/palette.h"
#include "host/terminal/cell_grid.h"
#include "host/terminal/picture_cells.h"
#include "host/terminal/terminal_caps.h"
#include "host/terminal/terminal_painter.h"
#include "machine/machine.h"

namespace host::terminal {

class TerminalScreen {
 public:
  // `aspect43`: the picture in the 4:3 shape a VGA monitor gives it.
  TerminalScreen(const TerminalCaps& caps, bool aspect43);

  const TerminalCaps& caps() const { return graphics_.caps(); }
  // The terminal's size in cells and a cell's in pixels. A change lays the picture out again
  // and sends every cell.
  void setSize(TerminalSize size, std::optional<TerminalSize> cellPixels);
  TerminalSize size() const { return size_; }
  // The terminal's contents are unknown (back from a suspend): the next frame sends all.
  void forget();
  // A line the last row shows instead of the machine's (empty: none), such as the keys.
  void setHint(std::string hint) { hint_ = std::move(hint); }
  // The graphics screen whole, or a quarter of it over the whole picture: the next quarter
  // (top left, top right, bottom left, bottom right), then the whole screen again.
  void zoomNext();
  int zoom() const { return zoom_; }  // 0: the whole screen, else the quarter 1-4

  // Whether to take the frame shown at `nowNanos` (host time): symbols are made at most about
  // 35 times a second, and a frame left out is in the next one taken (the display's changes
  // since the last frame taken).
  bool due(int64_t nowNanos) const { return nowNanos >= nextCellsAt_; }
  int64_t dueAt() const { return nextCellsAt_; }
  // Takes what `m` shows now and appends what brings the terminal up to date; `nowNanos`
  // (host time) paces whole pictures.
  void update(const machine::Machine& m, int64_t nowNanos, std::string& out);
  // The last frame again, laid out anew (after a resize), without looking at the machine.
  void redraw(int64_t nowNanos, std::string& out);
  bool seenFrame() const { return seenFrame_; }

 private:
  void repaint(const render::DisplayChange& change, int64_t nowNanos, std::string& out);
  void paintPicture(const render::DisplayChange& change, int64_t nowNanos, std::string& out);
  // The line the last terminal row shows instead of the machine's, or nothing.
  std::string statusLine() const;
  // A colour as the cells hold it in the terminal's colour mode.
  uint32_t cellColour(uint32_t rgb) const;

  bool aspect43_;
  TerminalSize size_;
  std::optional<TerminalSize> cellPixels_;  // unknown to a terminal that does not say
  render::DisplayTracker tracker_;
  render::RgbPalette palette_{};
  render::RgbPalette cellPalette_{};  // palette_ in the terminal's colour mode
  bool pictureShown_ = false;
  bool picturePending_ = false;
  int64_t nextPictureAt_ = 0;
  int64_t nextCellsAt_ = 0;
  GraphicsCells graphics_;
  TextViewport view_;
  CellGrid grid_;      // the machine's part of the terminal
  CellGrid composed_;  // with the status line below it
  std::string hint_;
  std::string status_;
  TerminalPainter painter_;
  bool relayout_ = true;
  bool seenFrame_ = false;
  int zoom_ = 0;
};

}  // namespace host::terminal
