/*
 * Turns each change of the machine's display into the bytes that bring a terminal up to date, and
 * appends them to the caller's string. update() takes the change from the tracker and hands it to
 * repaint(), which either sends a whole sixel or kitty picture or fills a grid of cells that the
 * painter compares with what it last sent. relayout_ ties the calls together: size, zoom and
 * status changes set it, and it stays set until a repaint has laid the screen out. Pacing of cells
 * is left to the caller, who asks due() first; pictures are paced in here.
 */
#include "host/terminal/terminal_screen.h"

#include <algorithm>

#include "host/render/display.h"

namespace host::terminal {
namespace {
constexpr uint32_t kStatusForeground = 0x000000, kStatusBackground = 0xAAAAAA;
// Pictures (sixel, kitty) are whole frames: at most this many a second.
constexpr int64_t kPictureIntervalNanos = 1'000'000'000 / 25;
// Symbols: every second frame of 70 a second (1/35 s is 28.6 ms; the rest is room for the
// host's jitter). Few terminals show more, and the cells of a frame replaced before it is
// seen would be made for nothing.
constexpr int64_t kCellsIntervalNanos = 24'000'000;
}  // namespace

TerminalScreen::TerminalScreen(const TerminalCaps& caps, bool aspect43) : aspect43_(aspect43) {
  graphics_.setCaps(caps);
  graphics_.setSteady(true);
  painter_.setColourMode(caps.colours);
  painter_.setInvertBlocks(true);
}

void TerminalScreen::setSize(TerminalSize size, std::optional<TerminalSize> cellPixels) {
  if (size == size_ && cellPixels == cellPixels_) return;
  size_ = size;
  cellPixels_ = cellPixels;
  relayout_ = true;
  painter_.forget();
}

void TerminalScreen::zoomNext() {
  zoom_ = (zoom_ + 1) % 5;
  relayout_ = true;
}

void TerminalScreen::forget() {
  relayout_ = true;
  painter_.forget();
}

uint32_t TerminalScreen::cellColour(uint32_t rgb) const {
  switch (caps().colours) {
    case ColourMode::kTrueColour:
      return rgb;
    case ColourMode::k256:
      return uint32_t(nearest256(rgb));
    case ColourMode::k16:
      return uint32_t(nearest16(rgb));
  }
  return rgb;
}

// With fewer than two rows there is no status line, so the machine keeps at least one. A hint wins
// over the notice about hidden text rows. firstRow counts from 0, hence the + 1: firstRow 2 with
// 23 rows reads "3-25".
std::string TerminalScreen::statusLine() const {
  if (size_.rows < 2) return {};
  if (!hint_.empty()) return hint_;
  if (seenFrame_ && !tracker_.showsGraphics() && size_.rows - 1 < render::kTextRows) {
    const TextViewport view = textViewport(tracker_.textPage(), {size_.columns, size_.rows - 1});
    return " vornapc: " + std::to_string(size_.rows) + " rows show screen rows " +
           std::to_string(view.firstRow + 1) + "-" + std::to_string(view.firstRow + view.rows) +
           " of 25; a taller terminal shows them all";
  }
  return {};
}

void TerminalScreen::update(const machine::Machine& m, int64_t nowNanos, std::string& out) {
  const render::DisplayChange change = tracker_.update(m);
  seenFrame_ = true;
  repaint(change, nowNanos, out);
  const bool symbols = tracker_.showsGraphics() && caps().pictures == PictureMode::kSymbols;
  // Zero makes due() true at once, so text and whole pictures are not held back by the symbols'
  // interval.
  nextCellsAt_ = symbols ? nowNanos + kCellsIntervalNanos : 0;
}

void TerminalScreen::redraw(int64_t nowNanos, std::string& out) {
  if (seenFrame_) repaint({}, nowNanos, out);
}

void TerminalScreen::paintPicture(const render::DisplayChange& change, int64_t nowNanos,
                                  std::string& out) {
  if (relayout_ || change.pictureResized) {
    graphics_.layout(size_, render::kGraphicsWidth, render::kGraphicsHeight, aspect43_, grid_);
  }
  const bool whole = relayout_ || change.pictureResized || change.paletteChanged;
  // A change that comes too early is remembered here, since the tracker will not report it again.
  // With 40 ms between pictures, one arriving 10 ms after the last goes out at the first call from
  // 40 ms on; relayout_ also survives the early return.
  picturePending_ = picturePending_ || whole || !change.changed.empty();
  if (!picturePending_ || nowNanos < nextPictureAt_) return;
  out += "\x1b[?2026h";
  if (!pictureShown_ || relayout_) out += "\x1b[0m\x1b[?25l\x1b[2J";
  graphics_.picture(tracker_.frame(), palette_, cellPixels_, out);
  out += "\x1b[?2026l";
  relayout_ = false;
  pictureShown_ = true;
  picturePending_ = false;
  nextPictureAt_ = nowNanos + kPictureIntervalNanos;
  painter_.forget();  // the cells under the picture are unknown to it now
}

void TerminalScreen::repaint(const render::DisplayChange& change, int64_t nowNanos,
                             std::string& out) {
  // This comes first because a status line that appears or goes changes the size, and so the
  // layout, used below.
  if (const std::string status = statusLine(); status != status_) {
    status_ = status;
    relayout_ = true;  // the machine's part grows or shrinks by the row
  }
  TerminalSize size = size_;
  if (!status_.empty()) size.rows -= 1;
  if (change.paletteChanged || relayout_) {
    palette_ = render::rgbPalette(tracker_.dac());
    for (size_t i = 0; i < palette_.size(); ++i) cellPalette_[i] = cellColour(palette_[i]);
  }
  const bool whole = relayout_ || change.pictureResized || change.paletteChanged;
  if (tracker_.showsGraphics() && caps().pictures != PictureMode::kSymbols) {
    paintPicture(change, nowNanos, out);
    return;
  }
  if (pictureShown_ && caps().pictures == PictureMode::kKitty) {
    out += "\x1b_Ga=d,d=a,q=2\x1b\\";  // kitty keeps its pictures over a cleared screen
  }
  pictureShown_ = false;
  TerminalCursor cursor;
  std::span<const render::RowSpan> changedCells;  // none: any cell may have changed
  if (tracker_.showsGraphics()) {
    if (relayout_ || change.pictureResized) {
      if (zoom_ == 0) {
        graphics_.layout(size, render::kGraphicsWidth, render::kGraphicsHeight, aspect43_, grid_);
      } else {
        constexpr int kWide = render::kGraphicsWidth / 2, kHigh = render::kGraphicsHeight / 2;
        // Quarters count from 1, left to right and then down: zoom 3 gives 2 % 2 = 0 and 2 / 2 =
        // 1, so x is 0 and y is kHigh, the bottom left.
        graphics_.layout(size, kWide, kHigh, aspect43_, grid_, (zoom_ - 1) % 2 * kWide,
                         (zoom_ - 1) / 2 * kHigh);
      }
    }
    if (!whole && change.changed.empty()) return;
    graphics_.update(tracker_.frame(), palette_,
                     whole ? std::span<const render::RowSpan>() : change.rows, grid_);
    // After a whole update the spans stay empty, which makes the painter compare every cell.
    if (!whole) changedCells = graphics_.changedCells();
  } else {
    if (!whole && change.changed.empty()) return;
    const render::TextPage& page = tracker_.textPage();
    const TextViewport view = textViewport(page, size);
    if (relayout_ || change.pictureResized || !(view == view_))
      grid_.resize(size.columns, size.rows);
    view_ = view;
    cursor = textCells(page, cellPalette_, size, view_, grid_);
  }
  relayout_ = false;
  if (status_.empty()) {
    painter_.paint(grid_, cursor, out, changedCells);
    return;
  }
  composed_.resize(size_.columns, size_.rows);
  // grid_ is one row shorter but equally wide, so its cells fill the top rows and leave the last
  // one free.
  std::copy(grid_.cells.begin(), grid_.cells.end(), composed_.cells.begin());
  for (int col = 0; col < size_.columns; ++col) {
    TerminalCell& cell = composed_.at(col, size_.rows - 1);
    // Each byte takes one cell, so the text has to be ASCII; it is cut at the right edge or padded
    // with blanks.
    cell.glyph = size_t(col) < status_.size() ? char32_t(status_[size_t(col)]) : U' ';
    cell.foreground = cellColour(kStatusForeground);
    cell.background = cellColour(kStatusBackground);
  }
  // No spans are passed: they would cover only grid_'s rows, and the status row may differ too.
  painter_.paint(composed_, cursor, out);
}

}  // namespace host::terminal
