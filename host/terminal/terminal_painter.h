#pragma once
// Turns what the terminal shows into a new grid with as few bytes as it can: only the cells
// that differ are sent, those of one pair of colours one after the other (the next pair one
// that keeps a colour of the pen), the cursor moves only where the next changed cell is not
// already under it, and colours and attributes are sent only when they change. Each frame is one
// synchronised update, so terminals that know the mode show it whole.
#include <span>
#include <string>
#include <vector>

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
  // Blocks may be sent as their inverse in the other colours (▄ for ▀), whichever keeps more
  // of the pen's colours: the same look, fewer bytes. The terminal's cells then hold either.
  void setInvertBlocks(bool invert) { invertBlocks_ = invert; }
  // How the cells' colours are meant and sent: 0xRRGGBB as 24-bit colour, or palette indices
  // of the 256 or the 16 colours.
  void setColourMode(ColourMode mode) {
    mode_ = mode;
    valid_ = false;
  }

 private:
  void moveTo(int col, int row, std::string& out);
  void setLook(const TerminalCell& cell, std::string& out);
  // Two colours in either order, as one key; a cell's colours (a blank's background twice).
  static uint64_t pairOf(uint32_t a, uint32_t b);
  static uint64_t colourPair(const TerminalCell& cell);
  // How many of the cell's colours differ from the pen's.
  int coloursToSend(const TerminalCell& cell) const;
  // The cell, or the same look as its inverted block where that keeps more of the pen.
  const TerminalCell& cheaperLook(const TerminalCell& cell);

  ColourMode mode_ = ColourMode::kTrueColour;
  bool invertBlocks_ = false;
  CellGrid shown_;
  TerminalCursor shownCursor_;
  bool valid_ = false;
  // What the terminal has now; a column of -1 means unknown.
  int column_ = -1;
  int row_ = -1;
  bool looksKnown_ = false;
  TerminalCell look_;
  TerminalCell inverted_;
  // A paint's working lists, kept so that a frame allocates nothing.
  struct Pending {
    uint64_t colours;
    uint32_t at;  // row * columns + column
    friend auto operator<=>(const Pending&, const Pending&) = default;
  };
  struct Group {
    uint64_t colours;
    uint32_t first;  // into pending_
    bool sent;
  };
  std::vector<Pending> pending_;
  std::vector<Group> groups_;
  std::vector<std::pair<uint32_t, uint32_t>> byColour_;  // each group under each of its colours
  std::vector<uint32_t> byPlace_;                        // the groups by their first cell
};

}  // namespace host::terminal
