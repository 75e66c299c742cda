#pragma once
// The display as terminal cells. Mode 13h: block symbols fitted to the pixels, centred, or
// libchafa's sixel or kitty picture. Text modes: the characters themselves with their colours; the
// terminal blinks what blinks.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/render/display_changes.h"
#include "host/render/indexed_frame.h"
#include "host/render/palette.h"
#include "host/render/text_page.h"
#include "host/terminal/block_fit.h"
#include "host/terminal/cell_grid.h"
#include "host/terminal/terminal_caps.h"

typedef struct ChafaCanvas ChafaCanvas;

namespace host::terminal {

struct TerminalSize {
  int columns = 80;
  int rows = 24;
  friend bool operator==(TerminalSize, TerminalSize) = default;
};

// Mode 13h in terminal cells: the best block symbols (sextants, quadrants, half blocks) in
// the terminal's colours, or a sixel or kitty picture. A cell is made again only where its
// pixels changed, and a cell's pixels seen before give the cell made of them then: the tubes
// are flat palette colours, and the same blocks recur.
class GraphicsCells {
 public:
  GraphicsCells();
  ~GraphicsCells();
  GraphicsCells(const GraphicsCells&) = delete;
  GraphicsCells& operator=(const GraphicsCells&) = delete;

  void setCaps(const TerminalCaps& caps);
  // Steady cells: a cell whose pixels change keeps its look while that leaves at most a
  // little more error than the best (a stripe moved by a pixel), so that it is not sent
  // again for a difference its symbols hardly show.
  void setSteady(bool steady) { steady_ = steady; }
  const TerminalCaps& caps() const { return caps_; }
  // Lays a picture of width x height out on `size` (4:3: as a VGA monitor shapes it; cells
  // count as twice as tall as wide) and makes `grid` that size, all black. The symbols show
  // the frame's part of that size from (`originX`, `originY`) on: all of it, or a zoomed part.
  void layout(TerminalSize size, int width, int height, bool aspect43, CellGrid& grid,
              int originX = 0, int originY = 0);
  // The cells the picture covers, as the last layout placed them.
  struct Area {
    int left = 0, top = 0, width = 0, height = 0;
  };
  Area area() const { return {left_, top_, width_, height_}; }
  // Symbols: makes the cells over the pixels `rows` names anew (one span a picture row; none
  // at all: every cell). The cells' colours are 0xRRGGBB, or palette indices in the 256- and
  // 16-colour modes.
  void update(const render::IndexedFrame& frame, const render::RgbPalette& palette,
              std::span<const render::RowSpan> rows, CellGrid& grid);
  // The cells the last update changed: one span of columns a grid row.
  std::span<const render::RowSpan> changedCells() const { return changedCells_; }
  // Pictures: appends what draws the frame in its place, cursor movement included, at the
  // largest whole multiple of its size that its cells hold; the terminal's cells are
  // `cellPixels` pixels (unknown: 10 x 20, and a kitty picture is stretched over its cells).
  void picture(const render::IndexedFrame& frame, const render::RgbPalette& palette,
               std::optional<TerminalSize> cellPixels, std::string& out);

 private:
  // libchafa's sixel canvas for a picture of that many pixels.
  void makeCanvas(int pixelsWide, int pixelsHigh);
  // True if the palette differs from the last one.
  bool usePalette(const render::RgbPalette& palette);
  const std::vector<Cover>& coverFor(int width, int height);

  TerminalCaps caps_;
  int left_ = 0, top_ = 0;                                          // first cell of the picture
  int width_ = 0, height_ = 0;                                      // the picture, in cells
  int partWidth_ = 0, partHeight_ = 0, originX_ = 0, originY_ = 0;  // what of the frame shows
  bool aspect43_ = false;
  struct Chafa;
  std::unique_ptr<Chafa> chafa_;
  std::vector<uint8_t> rgba_;
  static constexpr int kGridWide = 2, kGridHigh = 6;    // the places symbols are fitted on
  SymbolSet symbols_;                                   // the symbols, over those places
  std::vector<std::pair<char32_t, uint64_t>> partsOf_;  // each symbol's parts, by its glyph
  // How the cells' pixels lie over the places, by the cells' sizes in pixels (two or three).
  std::vector<std::pair<TerminalSize, std::vector<Cover>>> covers_;
  render::RgbPalette palette_{};  // what the memo's cells were made with
  bool paletteKnown_ = false;
  render::RgbPalette shownColours_{};  // each index in the terminal's colours, as 0xRRGGBB
  render::RgbPalette cellColours_{};   // each index as a cell holds it
  struct Fitted {
    TerminalCell look;
    int64_t error;
  };
  std::unordered_map<std::string, Fitted> memo_;  // by the cell's size and pixels
  bool steady_ = false;
  // The error `look` leaves over the pixels, or -1 when it is none of the symbols.
  int64_t errorOf(const TerminalCell& look, const uint8_t* pixels, int width, int height);
  std::string key_;
  std::vector<uint8_t> made_;  // by frame pixel: what each cell was last made from
  std::vector<render::RowSpan> changedCells_;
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
