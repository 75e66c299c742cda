#pragma once
// The display as terminal cells. Mode 13h: each cell shows two pixels as the upper half block
// (foreground the top pixel, background the bottom one), the picture shrunk to fit by
// averaging the pixels each one covers, and centred. Text modes: the characters themselves
// with their colours; the terminal blinks what blinks.
#include <vector>

#include "host/render/display_changes.h"
#include "host/render/indexed_frame.h"
#include "host/render/palette.h"
#include "host/render/text_page.h"
#include "host/terminal/cell_grid.h"

namespace host::terminal {

struct TerminalSize {
  int columns = 80;
  int rows = 24;
  friend bool operator==(TerminalSize, TerminalSize) = default;
};

class GraphicsCells {
 public:
  // Lays a picture of width x height out on `size` (4:3: as a VGA monitor shapes it) and
  // makes `grid` that size, all black.
  void layout(TerminalSize size, int width, int height, bool aspect43, CellGrid& grid);
  // Recomputes the cells that picture pixels `changed` fall in.
  void update(const render::IndexedFrame& frame, const render::RgbPalette& palette,
              const render::PixelRect& changed, CellGrid& grid) const;

 private:
  int left_ = 0, top_ = 0;      // first cell of the picture
  int width_ = 0, height_ = 0;  // the shrunk picture, in half-block pixels
  std::vector<int> xs_, ys_;    // pixel i covers picture columns [xs_[i], xs_[i+1])
};

// The rows and columns of the text page the terminal shows: all 25 when it has room, else
// the part with the cursor in it.
struct TextViewport {
  int firstRow = 0;
  int rows = 0;
  int columns = 0;
  friend bool operator==(TextViewport, TextViewport) = default;
};
TextViewport textViewport(const render::TextPage& page, TerminalSize size);

// Fills `grid` (sized to `size`) with the page and says where the cursor goes.
TerminalCursor textCells(const render::TextPage& page, const render::RgbPalette& palette,
                         TerminalSize size, const TextViewport& view, CellGrid& grid);

}  // namespace host::terminal
