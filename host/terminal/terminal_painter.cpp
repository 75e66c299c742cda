#include "host/terminal/terminal_painter.h"

#include <algorithm>

#include "host/cp866.h"

namespace host::terminal {
namespace {
constexpr const char* kBeginUpdate = "\x1b[?2026h";
constexpr const char* kEndUpdate = "\x1b[?2026l";
constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kShowCursor = "\x1b[?25h";

void appendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

void appendColour(std::string& out, const char* which, uint32_t rgb, ColourMode mode) {
  if (out.back() != '[') out += ';';
  if (mode == ColourMode::k16) {
    // 30-37 / 40-47, the bright ones 90-97 / 100-107.
    const bool foreground = which[0] == '3';
    const int n = int(rgb & 15);
    appendNumber(out, (n < 8 ? (foreground ? 30 : 40) : (foreground ? 90 : 100)) + n % 8);
    return;
  }
  out += which;
  if (mode == ColourMode::k256) {
    out += ";5;";
    appendNumber(out, int(rgb & 0xFF));
    return;
  }
  out += ";2;";
  appendNumber(out, int(rgb >> 16 & 0xFF));
  out += ';';
  appendNumber(out, int(rgb >> 8 & 0xFF));
  out += ';';
  appendNumber(out, int(rgb & 0xFF));
}

void appendCode(std::string& out, const char* code) {
  if (out.back() != '[') out += ';';
  out += code;
}

// A blank shows only its background.
bool showsForeground(const TerminalCell& c) {
  return c.glyph != U' ' || c.underline;
}

}  // namespace

void TerminalPainter::moveTo(int col, int row, std::string& out) {
  if (row == row_ && col == column_) return;
  if (row == row_ && column_ >= 0 && col > column_) {
    out += "\x1b[";
    if (col - column_ > 1) appendNumber(out, col - column_);
    out += 'C';
  } else {
    out += "\x1b[";
    appendNumber(out, row + 1);
    out += ';';
    appendNumber(out, col + 1);
    out += 'H';
  }
  column_ = col;
  row_ = row;
}

void TerminalPainter::setLook(const TerminalCell& cell, std::string& out) {
  const size_t start = out.size();
  out += "\x1b[";
  if (!looksKnown_) {
    out += '0';
    look_ = TerminalCell{};
    look_.foreground = 0xFFFFFFFF;  // no colour sent yet
    look_.background = 0xFFFFFFFF;
    looksKnown_ = true;
  }
  if (showsForeground(cell) && cell.foreground != look_.foreground) {
    appendColour(out, "38", cell.foreground, mode_);
    look_.foreground = cell.foreground;
  }
  if (cell.background != look_.background) {
    appendColour(out, "48", cell.background, mode_);
    look_.background = cell.background;
  }
  if (cell.blink != look_.blink) {
    appendCode(out, cell.blink ? "5" : "25");
    look_.blink = cell.blink;
  }
  if (cell.underline != look_.underline) {
    appendCode(out, cell.underline ? "4" : "24");
    look_.underline = cell.underline;
  }
  if (out.size() > start + 2) {
    out += 'm';
  } else {
    out.resize(start);
  }
}

void TerminalPainter::paint(const CellGrid& grid, const TerminalCursor& cursor, std::string& out,
                            std::span<const render::RowSpan> changed) {
  const size_t start = out.size();
  out += kBeginUpdate;
  const size_t empty = out.size();
  const bool full = !valid_ || grid.columns != shown_.columns || grid.rows != shown_.rows;
  if (full) {
    out += "\x1b[0m\x1b[2J";
    looksKnown_ = false;
    column_ = row_ = -1;
    shown_.resize(grid.columns, grid.rows);
    shownCursor_ = {};
    out += kHideCursor;
  }
  bool cursorHidden = !shownCursor_.visible;
  const bool spans = !full && changed.size() == size_t(grid.rows);
  for (int row = 0; row < grid.rows; ++row) {
    const int first = spans ? std::max(changed[size_t(row)].x0, 0) : 0;
    const int end = spans ? std::min(changed[size_t(row)].x1, grid.columns) : grid.columns;
    for (int col = first; col < end; ++col) {
      const TerminalCell& cell = grid.at(col, row);
      // A cleared screen is blank on the default background, which need not be black.
      if (!full && cell == shown_.at(col, row)) continue;
      if (!cursorHidden) {
        out += kHideCursor;  // no cursor running over the cells while they change
        cursorHidden = true;
      }
      moveTo(col, row, out);
      setLook(cell, out);
      appendUtf8(out, cell.glyph);
      shown_.at(col, row) = cell;
      // At the last column the terminal waits to wrap: its cursor is no longer known.
      column_ = col + 1 < grid.columns ? col + 1 : -1;
    }
  }
  if (cursor.visible) {
    const bool moved = cursor.column != column_ || cursor.row != row_;
    if (moved) moveTo(cursor.column, cursor.row, out);
    if (cursor.block != shownCursor_.block || !shownCursor_.visible) {
      out += cursor.block ? "\x1b[1 q" : "\x1b[3 q";  // blinking block or underline
    }
    if (cursorHidden) out += kShowCursor;
  } else if (!cursorHidden) {
    out += kHideCursor;
  }
  shownCursor_ = cursor;
  valid_ = true;
  if (out.size() == empty) {
    out.resize(start);  // nothing changed: send nothing
    return;
  }
  out += kEndUpdate;
}

}  // namespace host::terminal
