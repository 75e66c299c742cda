#include "host/terminal/terminal_painter.h"

#include <algorithm>

#include "host/cp866.h"

namespace host::terminal {
namespace {
// Between these two a terminal that knows synchronized updates holds its display back, so no
// half-drawn frame shows.
constexpr const char* kBeginUpdate = "\x1b[?2026h";
constexpr const char* kEndUpdate = "\x1b[?2026l";
constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kShowCursor = "\x1b[?25h";

void appendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

void appendColour(std::string& out, const char* which, uint32_t rgb, ColourMode mode) {
  // A '[' at the end means no code has been added yet, so no separator is due; `out` must not be
  // empty.
  if (out.back() != '[') out += ';';
  if (mode == ColourMode::k16) {
    // 30-37 / 40-47, the bright ones 90-97 / 100-107.
    const bool foreground = which[0] == '3';
    // Colour 12 as a foreground gives 90 + 4 = 94, as a background 104.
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
  // FF8000h as a foreground becomes 38;2;255;128;0.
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

// The block that looks the same with its two colours the other way round, or 0: ▀ and ▄, the
// quadrants, the sextants (the sextant of the other parts). A blank stays a blank: a full
// block need not fill its cell in every font.
char32_t invertedBlock(char32_t g) {
  switch (g) {
    case U'\u2580':
      return U'\u2584';
    case U'\u2584':
      return U'\u2580';
    case U'\u258C':
      return U'\u2590';
    case U'\u2590':
      return U'\u258C';
    case U'\u2598':
      return U'\u259F';
    case U'\u259F':
      return U'\u2598';
    case U'\u259D':
      return U'\u2599';
    case U'\u2599':
      return U'\u259D';
    case U'\u2596':
      return U'\u259C';
    case U'\u259C':
      return U'\u2596';
    case U'\u2597':
      return U'\u259B';
    case U'\u259B':
      return U'\u2597';
    case U'\u259A':
      return U'\u259E';
    case U'\u259E':
      return U'\u259A';
    default:
      break;
  }
  if (g < 0x1FB00 || g > 0x1FB3B) return 0;
  // U+1FB00 on are the sextants 1 to 62 (bit 0 the top left ... 5 the bottom right), without
  // 21 and 42, the left and the right half; the inverse of n is 63 - n.
  const int i = int(g - 0x1FB00);
  const int inverse = 63 - (i + 1 + (i >= 20) + (i >= 40));
  return char32_t(0x1FB00 + inverse - 1 - (inverse > 21) - (inverse > 42));
}
}  // namespace

void TerminalPainter::moveTo(int col, int row, std::string& out) {
  if (row == row_ && col == column_) return;
  // Within a row a relative step is shorter: column 5 to 9 is ESC [ 4 C, and a step of one needs
  // no number. An unknown column, -1, takes the absolute form, which counts from 1.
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

uint64_t TerminalPainter::pairOf(uint32_t a, uint32_t b) {
  return uint64_t(std::min(a, b)) << 32 | std::max(a, b);
}

uint64_t TerminalPainter::colourPair(const TerminalCell& cell) {
  return showsForeground(cell) ? pairOf(cell.foreground, cell.background)
                               : pairOf(cell.background, cell.background);
}

int TerminalPainter::coloursToSend(const TerminalCell& cell) const {
  if (!looksKnown_) return 2;
  return int(showsForeground(cell) && cell.foreground != look_.foreground) +
         int(cell.background != look_.background);
}

const TerminalCell& TerminalPainter::cheaperLook(const TerminalCell& cell) {
  if (!invertBlocks_ || !looksKnown_ || cell.blink || cell.underline) return cell;
  const char32_t inverted = invertedBlock(cell.glyph);
  if (inverted == 0) return cell;
  inverted_ = {inverted, cell.background, cell.foreground};
  return coloursToSend(inverted_) < coloursToSend(cell) ? inverted_ : cell;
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
  // The cells that differ, by their colours and then in the screen's order.
  pending_.clear();
  const bool spans = !full && changed.size() == size_t(grid.rows);
  for (int row = 0; row < grid.rows; ++row) {
    const int first = spans ? std::max(changed[size_t(row)].x0, 0) : 0;
    const int end = spans ? std::min(changed[size_t(row)].x1, grid.columns) : grid.columns;
    for (int col = first; col < end; ++col) {
      const TerminalCell& cell = grid.at(col, row);
      // A cleared screen is blank on the default background, which need not be black.
      if (!full && cell == shown_.at(col, row)) continue;
      pending_.push_back({colourPair(cell), uint32_t(row * grid.columns + col)});
    }
  }
  if (!pending_.empty() && !cursorHidden) {
    out += kHideCursor;  // no cursor running over the cells while they change
    cursorHidden = true;
  }
  std::sort(pending_.begin(), pending_.end());
  // Runs of one pair of colours, each sent whole; the next run is one that keeps a colour of
  // the pen where there is one, so that most runs cost one colour or none.
  groups_.clear();
  byColour_.clear();
  for (uint32_t i = 0; i < pending_.size(); ++i) {
    if (i > 0 && pending_[i].colours == pending_[i - 1].colours) continue;
    const auto group = uint32_t(groups_.size());
    groups_.push_back({pending_[i].colours, i, false});
    byColour_.push_back({uint32_t(pending_[i].colours >> 32), group});
    if (uint32_t(pending_[i].colours) != uint32_t(pending_[i].colours >> 32)) {
      byColour_.push_back({uint32_t(pending_[i].colours), group});
    }
  }
  std::sort(byColour_.begin(), byColour_.end());
  // Failing that, the run that comes first on the screen.
  byPlace_.resize(groups_.size());
  for (uint32_t g = 0; g < groups_.size(); ++g) byPlace_[g] = g;
  std::sort(byPlace_.begin(), byPlace_.end(), [&](uint32_t a, uint32_t b) {
    return pending_[groups_[a].first].at < pending_[groups_[b].first].at;
  });
  auto unusedWith = [&](uint32_t colour) -> int {
    auto it = std::lower_bound(byColour_.begin(), byColour_.end(), std::pair{colour, 0u});
    for (; it != byColour_.end() && it->first == colour; ++it) {
      if (!groups_[it->second].sent) return int(it->second);
    }
    return -1;
  };
  size_t nextInOrder = 0;
  for (size_t sent = 0; sent < groups_.size(); ++sent) {
    int g = -1;
    if (looksKnown_) {
      const uint64_t pen = pairOf(look_.foreground, look_.background);
      const auto it = std::lower_bound(groups_.begin(), groups_.end(), pen,
                                       [](const Group& a, uint64_t b) { return a.colours < b; });
      if (it != groups_.end() && it->colours == pen && !it->sent) g = int(it - groups_.begin());
      if (g < 0) g = unusedWith(look_.background);
      if (g < 0) g = unusedWith(look_.foreground);
    }
    if (g < 0) {
      while (groups_[byPlace_[nextInOrder]].sent) ++nextInOrder;
      g = int(byPlace_[nextInOrder]);
    }
    Group& group = groups_[size_t(g)];
    group.sent = true;
    for (size_t i = group.first; i < pending_.size() && pending_[i].colours == group.colours; ++i) {
      const int row = int(pending_[i].at) / grid.columns, col = int(pending_[i].at) % grid.columns;
      const TerminalCell& cell = grid.at(col, row);
      moveTo(col, row, out);
      const TerminalCell& shownLook = cheaperLook(cell);
      setLook(shownLook, out);
      appendUtf8(out, shownLook.glyph);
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
