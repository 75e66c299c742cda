#pragma once
// A cell's block symbol and two colours fitted to its pixels directly, where the cell covers
// whole picture pixels (160 x 50 cells over 320 x 200: two by four each): of the symbols
// whose parts line up with those pixels, the one whose two best colours leave the least
// error, or a blank when one colour does as well.
#include <cstdint>
#include <vector>

#include "host/render/palette.h"

namespace host::terminal {

struct BlockSymbol {
  char32_t glyph = U' ';
  uint64_t parts = 0;  // bit p: the pixels of part p show the foreground
};

// The symbols (halves, quadrants, and sextants when the font has them) whose parts each cover
// whole pixels of a `width` x `height` cell (64 pixels at most). Of a symbol and its inverse
// only one is listed: the other is the same with its colours swapped. The pixels fall into
// parts, each alike in every symbol (the four quadrants of a 2 x 4 cell with halves and
// quadrants), so that a fit sums each part's error once.
struct SymbolSet {
  std::vector<uint8_t> partOf;  // by pixel, row by row
  int parts = 0;
  std::vector<BlockSymbol> symbols;
};
SymbolSet alignedSymbols(int width, int height, bool sextants);

struct FittedCell {
  char32_t glyph = U' ';
  uint8_t foreground = 0;  // palette indices; the foreground means nothing on a blank
  uint8_t background = 0;
};

// `pixels` holds the cell's palette indices row by row, as many as `set` has; `colours` is
// how each index looks where the cell is shown (the terminal's colour for it).
FittedCell fitCell(const uint8_t* pixels, const SymbolSet& set, const render::RgbPalette& colours);

}  // namespace host::terminal
