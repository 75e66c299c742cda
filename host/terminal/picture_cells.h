#pragma once
// The display as terminal cells. Mode 13h: libchafa's picture of it, centred. Text modes:
// the characters themselves with their colours; the terminal blinks what blinks.
#include <memory>
#include <string>
#include <vector>

#include "host/render/display_changes.h"
#include "host/render/indexed_frame.h"
#include "host/render/palette.h"
#include "host/render/text_page.h"
#include "host/terminal/cell_grid.h"
#include "host/terminal/terminal_caps.h"

typedef struct ChafaCanvas ChafaCanvas;

namespace host::terminal {

struct TerminalSize {
  int columns = 80;
  int rows = 24;
  friend bool operator==(TerminalSize, TerminalSize) = default;
};

// Mode 13h in terminal cells through libchafa: its best symbols (sextants, quadrants, half
// blocks) in the terminal's colours, or a sixel or kitty picture.
class GraphicsCells {
 public:
  GraphicsCells();
  ~GraphicsCells();
  GraphicsCells(const GraphicsCells&) = delete;
  GraphicsCells& operator=(const GraphicsCells&) = delete;

  void setCaps(const TerminalCaps& caps);
  const TerminalCaps& caps() const { return caps_; }
  // Lays a picture of width x height out on `size` (4:3: as a VGA monitor shapes it; cells
  // count as twice as tall as wide) and makes `grid` that size, all black.
  void layout(TerminalSize size, int width, int height, bool aspect43, CellGrid& grid);
  // Symbols: recomputes the picture's cells when pixels `changed` are not empty. The cells'
  // colours are 0xRRGGBB, or palette indices in the 256- and 16-colour modes.
  void update(const render::IndexedFrame& frame, const render::RgbPalette& palette,
              const render::PixelRect& changed, CellGrid& grid);
  // Pictures: appends what draws the frame in its place, cursor movement included, at the
  // largest whole multiple of its size that its cells hold; the terminal's cells are
  // `cellWidth` x `cellHeight` pixels.
  void picture(const render::IndexedFrame& frame, const render::RgbPalette& palette, int cellWidth,
               int cellHeight, std::string& out);

 private:
  void makeCanvas(bool pictures, int cellWidth, int cellHeight);
  // A symbols canvas of that many cells, kept for the next tile of the same size.
  ChafaCanvas* tileCanvas(int columns, int rows);
  void toRgba(const render::IndexedFrame& frame, const render::RgbPalette& palette);

  TerminalCaps caps_;
  int left_ = 0, top_ = 0;      // first cell of the picture
  int width_ = 0, height_ = 0;  // the picture, in cells
  bool aspect43_ = false;
  struct Chafa;
  std::unique_ptr<Chafa> chafa_;
  std::vector<uint8_t> rgba_;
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
