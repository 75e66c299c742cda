#pragma once
// The terminal's screen as cells: a character and its colours.
#include <cstdint>
#include <vector>

namespace host::terminal {

struct TerminalCell {
  char32_t glyph = U' ';
  uint32_t foreground = 0;  // 0xRRGGBB; of no meaning for a blank without underline
  uint32_t background = 0;
  bool blink = false;
  bool underline = false;
  friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

struct CellGrid {
  int columns = 0;
  int rows = 0;
  std::vector<TerminalCell> cells;  // row by row

  void resize(int c, int r) {
    columns = c;
    rows = r;
    cells.assign(size_t(c) * size_t(r), TerminalCell{});
  }
  TerminalCell& at(int col, int row) { return cells[size_t(row) * size_t(columns) + size_t(col)]; }
  const TerminalCell& at(int col, int row) const {
    return cells[size_t(row) * size_t(columns) + size_t(col)];
  }
};

// Where the terminal's own cursor stands for the guest's text cursor.
struct TerminalCursor {
  bool visible = false;
  int column = 0;
  int row = 0;
  bool block = false;  // a tall cursor rather than the underline
  friend bool operator==(const TerminalCursor&, const TerminalCursor&) = default;
};

}  // namespace host::terminal
