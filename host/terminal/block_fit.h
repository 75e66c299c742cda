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
// whole places of a grid of `width` x `height` (12 places at most: 2 x 6 fits them all). Of a
// symbol and its inverse only one is listed: the other is the same with its colours swapped. The
// pixels fall into parts, each alike in every symbol (the four quadrants of a 2 x 4 cell with
// halves and quadrants), so that a fit sums each part's error once.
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
  int64_t error = 0;  // what it leaves, as lookError counts it
};

// How a cell of `width` x `height` picture pixels lies over the `set`'s grid of places
// (which need not line up with them): each pixel's share of each part it overlaps, by area.
struct Cover {
  uint16_t pixel;
  uint8_t part;
  uint16_t weight;
};
std::vector<Cover> coverOf(int width, int height, int gridWide, int gridHigh, const SymbolSet& set);

// `pixels` holds the cell's palette indices row by row; `cover` says which parts they fall
// in; `colours` is how each index looks where the cell is shown (the terminal's colour).
FittedCell fitCell(const uint8_t* pixels, const std::vector<Cover>& cover, const SymbolSet& set,
                   const render::RgbPalette& colours);

// The error of showing the cell's parts in `parts` (a symbol's) in `ink` and the rest in
// `paper` (0xRRGGBB): each pixel's squared distance to its colour, weighed by its share.
int64_t lookError(const uint8_t* pixels, const std::vector<Cover>& cover, uint64_t parts,
                  uint32_t ink, uint32_t paper, const render::RgbPalette& colours);

}  // namespace host::terminal
