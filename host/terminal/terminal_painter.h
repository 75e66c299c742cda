#pragma once
// Turns what the terminal shows into a new grid with as few bytes as it can: only the cells
// that differ are sent, the cursor moves only where the next changed cell is not already under
// it, and colours and attributes are sent only when they change. Each frame is one
// synchronised update, so terminals that know the mode show it whole.
#include <span>
#include <string>

#include "host/render/indexed_frame.h"
#include "host/terminal/cell_grid.h"
#include "host/terminal/terminal_caps.h"

namespace host::terminal {

class TerminalPainter {
 public:
  // Appends to `out` what changes the screen into `grid` with `cursor`. `changed`, one span
  // of columns a row, says where the grid may differ from the last; none: anywhere.
  void paint(const CellGrid& grid, const TerminalCursor& cursor, std::string& out,
             std::span<const render::RowSpan> changed = {});
  // The terminal's contents are unknown (new size, back from a suspend): the next paint
  // clears it and sends every cell.
  void forget() { valid_ = false; }
  // How the cells' colours are meant and sent: 0xRRGGBB as 24-bit colour, or palette indices
  // of the 256 or the 16 colours.
  void setColourMode(ColourMode mode) {
    mode_ = mode;
    valid_ = false;
  }

 private:
  void moveTo(int col, int row, std::string& out);
  void setLook(const TerminalCell& cell, std::string& out);

  ColourMode mode_ = ColourMode::kTrueColour;
  CellGrid shown_;
  TerminalCursor shownCursor_;
  bool valid_ = false;
  // What the terminal has now; a column of -1 means unknown.
  int column_ = -1;
  int row_ = -1;
  bool looksKnown_ = false;
  TerminalCell look_;
};

}  // namespace host::terminal
