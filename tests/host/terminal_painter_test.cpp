// What the terminal front-end sends: a small model of a terminal replays the bytes, so the
// tests see both the screen that results and how many bytes it took.
#include "host/terminal/terminal_painter.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "host/render/indexed_frame.h"
#include "host/render/text_page.h"
#include "host/terminal/block_fit.h"
#include "host/terminal/picture_cells.h"
#include "host/terminal/terminal_screen.h"
#include "machine/machine.h"
#include "still_frame.h"

namespace {
using namespace host::terminal;

// Understands what the painter sends: CUP, CUF, SGR (0, 4, 24, 5, 25, 38;2, 48;2), ED 2,
// cursor show/hide and shape, synchronised update, and UTF-8 text.
struct TerminalModel {
  CellGrid screen;
  int col = 0, row = 0;
  // The attributes that SGR has set so far. They outlive a call of run, so a painter that leaves
  // out unchanged colours is replayed correctly.
  TerminalCell pen;
  bool cursorShown = true;

  explicit TerminalModel(int columns, int rows) {
    screen.resize(columns, rows);
    for (TerminalCell& c : screen.cells) c.background = 0x123456;  // not black: catches gaps
  }

  // Screen, cursor and pen carry over from one call to the next, but a half-read sequence does
  // not: each call needs whole escape sequences and whole UTF-8 characters.
  void run(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        ASSERT_EQ(bytes[i + 1], '[');
        // Digits, semicolons and the question mark lie below 40h, so the first byte from 40h to
        // 7Eh ends the sequence. ESC [3;9H reaches control as "3;9" and 'H'.
        size_t end = i + 2;
        while (!(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
        continue;
      }
      char32_t u = b;
      size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      // Drops the length bits of the lead byte. For E2 96 80 the length is 3 and the mask 0Fh,
      // which leaves 2; the two following bytes add six bits each and give U+2580.
      if (length > 1) u = b & (0x7F >> length);
      for (size_t k = 1; k < length; ++k) u = u << 6 | (bytes[i + k] & 0x3F);
      i += length;
      // A move past the right edge is reported here, before it could write outside the row.
      ASSERT_LT(col, screen.columns);
      TerminalCell& cell = screen.at(col, row);
      cell = pen;
      cell.glyph = u;
      // The model does not wrap: in the last column the cursor stays, and a further character
      // would overwrite that cell. The painter has to move explicitly to reach the next row.
      if (col + 1 < screen.columns) ++col;
    }
  }

  void control(const std::string& p, char final) {
    std::vector<int> n;
    size_t s = p[0] == '?' ? 1 : 0;
    // With <= an empty parameter string still yields one number, 0, so ESC [m is read as a reset
    // and n[0] exists for the code below.
    while (s <= p.size()) {
      size_t e = p.find(';', s);
      if (e == std::string::npos) e = p.size();
      n.push_back(e > s ? std::stoi(p.substr(s, e - s)) : 0);
      s = e + 1;
    }
    if (p[0] == '?') {
      // Other private modes, such as the one for synchronised updates, are accepted and change
      // nothing in the model.
      if (n[0] == 25) cursorShown = final == 'h';
      return;
    }
    switch (final) {
      case 'H':
        // The terminal counts rows and columns from 1, the grid from 0.
        row = n[0] - 1;
        col = n[1] - 1;
        break;
      case 'C':
        col += n[0] == 0 ? 1 : n[0];
        break;
      case 'J':
        // Erased cells take the pen's background, not black, so a clear sent with a leftover
        // colour shows up as a difference. The cursor stays where it was.
        for (TerminalCell& c : screen.cells) c = TerminalCell{U' ', 0, pen.background};
        break;
      case 'q':
        break;
      case 'm':
        for (size_t k = 0; k < n.size(); ++k) {
          if (n[k] == 0) pen = TerminalCell{};
          if (n[k] == 4) pen.underline = true;
          if (n[k] == 24) pen.underline = false;
          if (n[k] == 5) pen.blink = true;
          if (n[k] == 25) pen.blink = false;
          if (n[k] == 38 || n[k] == 48) {
            // After 38 or 48 and the 2 come red, green and blue. Skipping them below keeps a
            // component from being read as an attribute: a red of 4 would switch on the underline.
            const uint32_t rgb = uint32_t(n[k + 2] << 16 | n[k + 3] << 8 | n[k + 4]);
            (n[k] == 38 ? pen.foreground : pen.background) = rgb;
            k += 4;
          }
        }
        break;
      default:
        FAIL() << "unexpected " << final;
    }
  }
};

// Blank cells show only their background: compare them so.
bool looksSame(const TerminalCell& a, const TerminalCell& b) {
  if (a.glyph != b.glyph || a.background != b.background || a.underline != b.underline)
    return false;
  // An underlined blank is left out of this shortcut because its line is drawn in the foreground
  // colour.
  if (a.glyph == U' ' && !a.underline) return true;
  return a.foreground == b.foreground && a.blink == b.blink;
}

// Which of a cell's 2 x 6 places a block symbol inks (bit row * 2 + column), or nothing for
// what is not a block symbol.
std::optional<uint32_t> placesOf(char32_t g) {
  auto rows = [](int first, int end, uint32_t columns) {
    uint32_t bits = 0;
    for (int r = first; r < end; ++r) bits |= columns << (r * 2);
    return bits;
  };
  switch (g) {
    case U' ':
      return 0;
    case U'\u2588':
      return rows(0, 6, 3);
    case U'\u2580':
      return rows(0, 3, 3);
    case U'\u2584':
      return rows(3, 6, 3);
    case U'\u258C':
      return rows(0, 6, 1);
    case U'\u2590':
      return rows(0, 6, 2);
    default:
      break;
  }
  // The quadrants ▘▝▀▖▌▞▛▗▚▐▜▄▙▟█ by their bits: top left, top right, bottom left, bottom right.
  const char32_t quadrants[] = {U'▘', U'▝', 0, U'▖', 0, U'▞', U'▛',
                                U'▗', U'▚', 0, U'▜', 0, U'▙', U'▟'};
  for (uint32_t n = 1; n <= 14; ++n) {
    if (quadrants[n - 1] != g) continue;
    return (n & 1 ? rows(0, 3, 1) : 0) | (n & 2 ? rows(0, 3, 2) : 0) | (n & 4 ? rows(3, 6, 1) : 0) |
           (n & 8 ? rows(3, 6, 2) : 0);
  }
  if (g >= 0x1FB00 && g <= 0x1FB3B) {
    const int i = int(g - 0x1FB00), n = i + 1 + (i >= 20) + (i >= 40);  // no 21, 42: ▌ ▐
    uint32_t bits = 0;
    for (int part = 0; part < 6; ++part) {
      if (n >> part & 1) bits |= rows(part / 2 * 2, part / 2 * 2 + 2, 1u << (part % 2));
    }
    return bits;
  }
  return std::nullopt;
}

// Two cells look alike: the same colour in each place (a block and its inverse in the other
// colours are alike), or, for what is not a block, as looksSame says.
bool showsAlike(const TerminalCell& a, const TerminalCell& b) {
  const auto pa = placesOf(a.glyph), pb = placesOf(b.glyph);
  if (!pa || !pb || a.blink || b.blink || a.underline || b.underline) return looksSame(a, b);
  for (int place = 0; place < 12; ++place) {
    const uint32_t ca = *pa >> place & 1 ? a.foreground : a.background;
    const uint32_t cb = *pb >> place & 1 ? b.foreground : b.background;
    if (ca != cb) return false;
  }
  return true;
}

void expectShows(const TerminalModel& t, const CellGrid& grid) {
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.columns; ++c) {
      ASSERT_TRUE(looksSame(t.screen.at(c, r), grid.at(c, r))) << "cell " << c << "," << r;
    }
  }
}

// Without a base the grid is filled by as many random draws as it has cells; draws may hit a cell
// twice, so some cells keep their defaults. With a base, columns and rows must be within its size,
// and at most `changes` cells differ from it.
CellGrid randomGrid(std::mt19937& rng, int columns, int rows, const CellGrid* base, int changes) {
  CellGrid g;
  if (base != nullptr) {
    g = *base;
  } else {
    g.resize(columns, rows);
    changes = columns * rows;
  }
  // With just four colours, neighbouring cells often share one, which is where a painter can leave
  // out colour changes.
  const uint32_t colours[] = {0x000000, 0xAAAAAA, 0x0000AA, 0xFFFF55};
  for (int i = 0; i < changes; ++i) {
    TerminalCell& c = g.at(int(rng() % unsigned(columns)), int(rng() % unsigned(rows)));
    // About a third each of blanks, upper half blocks (three bytes in UTF-8) and letters.
    c.glyph = rng() % 3 == 0 ? U' ' : rng() % 2 ? U'\u2580' : char32_t(U'A' + rng() % 26);
    c.foreground = colours[rng() % 4];
    c.background = colours[rng() % 4];
    c.blink = rng() % 5 == 0;
    c.underline = rng() % 7 == 0;
  }
  return g;
}

TEST(TerminalPainter, ScreenEndsUpAsEachGridThroughAnySeriesOfChanges) {
  // The fixed seed gives the same numbers on each run, so a failing step can be repeated.
  std::mt19937 rng(7);
  TerminalModel terminal(17, 5);
  TerminalPainter painter;
  CellGrid grid = randomGrid(rng, 17, 5, nullptr, 0);
  for (int step = 0; step < 200; ++step) {
    std::string out;
    // The periods 3, 17, 5 and 2 share no factor, so a combination returns after 510 steps and the
    // 200 steps here all have different cursors.
    TerminalCursor cursor{step % 3 != 0, step % 17, step % 5, step % 2 == 0};
    painter.paint(grid, cursor, out);
    terminal.run(out);
    expectShows(terminal, grid);
    if (cursor.visible) {
      EXPECT_TRUE(terminal.cursorShown);
      EXPECT_EQ(terminal.col, cursor.column);
      EXPECT_EQ(terminal.row, cursor.row);
    } else {
      EXPECT_FALSE(terminal.cursorShown);
    }
    // The model keeps its screen here, so the next paint has to come out right on top of old
    // contents.
    if (step == 100) painter.forget();
    // Changes zero to three cells, so every fourth step leaves the grid as it was and tests the
    // cursor alone.
    grid = randomGrid(rng, 17, 5, &grid, step % 4);
  }
}

TEST(TerminalPainter, SendsNothingForNoChangeAndLittleForOneCell) {
  CellGrid grid;
  grid.resize(160, 50);
  TerminalPainter painter;
  std::string out;
  painter.paint(grid, {}, out);
  EXPECT_FALSE(out.empty());
  out.clear();
  painter.paint(grid, {}, out);
  // Not even the begin and end of an update may be sent when nothing changed.
  EXPECT_TRUE(out.empty());
  grid.at(80, 20) = {U'\u2580', 0xFF0000, 0x00FF00};
  painter.paint(grid, {}, out);
  // Begin and end of the update, a move, two colours and a three-byte character.
  EXPECT_LE(out.size(), 70u) << out.size();
  // The neighbour in the same colours costs the character alone.
  out.clear();
  grid.at(81, 20) = {U'\u2580', 0xFF0000, 0x00FF00};
  painter.paint(grid, {}, out);
  // The cells at columns 81 and 82 differ from the screen in the same way, and their column
  // numbers have equally many digits, so an absolute move to either costs the same.
  const size_t withMove = out.size();
  out.clear();
  grid.at(82, 20) = {U'\u2580', 0xFF0000, 0x00FF00};
  painter.paint(grid, {}, out);
  EXPECT_EQ(out.size(), withMove) << "the pen stays; only the move and the glyph";
  EXPECT_EQ(out.find("38;2"), std::string::npos);
}

// Blocks sent as their inverses where that keeps the pen: every cell shows what it should,
// and stripes of one pair of colours the other way round cost no colours after the first.
TEST(TerminalPainter, InvertedBlocksShowTheSameInFewerBytes) {
  const char32_t blocks[] = {U' ',          U'▀',          U'▄',         U'▌', U'▐',
                             U'▘',          U'▟',          U'▚',         U'▞', U'\U0001FB00',
                             U'\U0001FB3B', U'\U0001FB14', U'\U0001FB28'};
  std::mt19937 rng(9);
  const uint32_t colours[] = {0x000000, 0xAA00AA, 0x55FFFF, 0xFFFFFF};
  TerminalModel terminal(23, 7);
  TerminalPainter painter;
  painter.setInvertBlocks(true);
  CellGrid grid;
  grid.resize(23, 7);
  for (int step = 0; step < 60; ++step) {
    for (int i = 0; i < 25; ++i) {
      TerminalCell& c = grid.at(int(rng() % 23), int(rng() % 7));
      c = {blocks[rng() % std::size(blocks)], colours[rng() % 4], colours[rng() % 4]};
      if (c.glyph == U' ') c.foreground = 0;
    }
    std::string out;
    painter.paint(grid, {}, out);
    terminal.run(out);
    for (int r = 0; r < grid.rows; ++r) {
      for (int col = 0; col < grid.columns; ++col) {
        ASSERT_TRUE(showsAlike(terminal.screen.at(col, r), grid.at(col, r)))
            << "step " << step << " cell " << col << "," << r;
      }
    }
  }
  // ▀ in red on blue, then in blue on red: the same pen, one glyph the other way round.
  auto bytesOf = [](bool invert) {
    CellGrid stripes;
    stripes.resize(40, 1);
    for (int col = 0; col < 40; ++col) {
      stripes.at(col, 0) = {U'▀', col % 2 ? 0xFF0000u : 0x0000FFu, col % 2 ? 0x0000FFu : 0xFF0000u};
    }
    TerminalPainter painter;
    painter.setInvertBlocks(invert);
    std::string out;
    painter.paint(stripes, {}, out);
    TerminalModel terminal(40, 1);
    terminal.run(out);
    for (int col = 0; col < 40; ++col) {
      EXPECT_TRUE(showsAlike(terminal.screen.at(col, 0), stripes.at(col, 0))) << col;
    }
    return out.size();
  };
  EXPECT_LT(bytesOf(true) + 20 * 30, bytesOf(false));
}

// What a cell shows, as the terminal would: its two colours where its glyph is set or not.
uint32_t cellColourAt(const TerminalCell& c, bool inked) {
  return inked && c.glyph != U' ' ? c.foreground : c.background;
}

TEST(GraphicsCells, SymbolsShowThePictureCentredInTheTerminalsColours) {
  host::render::IndexedFrame frame;
  frame.resize(320, 200);
  host::render::RgbPalette palette{};
  palette[1] = 0xFF0000;
  palette[2] = 0x0000FF;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) frame.pixels[size_t(y * 320 + x)] = x < 160 ? 1 : 2;
  }
  for (const ColourMode mode : {ColourMode::kTrueColour, ColourMode::k256, ColourMode::k16}) {
    GraphicsCells cells;
    TerminalCaps caps;
    caps.colours = mode;
    cells.setCaps(caps);
    CellGrid grid;
    cells.layout({100, 20}, 320, 200, false, grid);  // 64 x 20 cells, centred: 18 each side
    cells.update(frame, palette, {}, grid);
    const uint32_t red = mode == ColourMode::kTrueColour ? 0xFF0000u
                         : mode == ColourMode::k256      ? uint32_t(nearest256(0xFF0000))
                                                         : uint32_t(nearest16(0xFF0000));
    const uint32_t blue = mode == ColourMode::kTrueColour ? 0x0000FFu
                          : mode == ColourMode::k256      ? uint32_t(nearest256(0x0000FF))
                                                          : uint32_t(nearest16(0x0000FF));
    EXPECT_EQ(grid.at(0, 10).background, 0u) << int(mode) << ": the margin is black";
    EXPECT_EQ(grid.at(99, 10).background, 0u) << int(mode);
    // In 16 colours, plain or bright: which one is nearest depends on whose palette it is.
    auto same = [&](uint32_t got, uint32_t want) {
      return got == want || (mode == ColourMode::k16 && got % 8 == want % 8);
    };
    EXPECT_PRED2(same, cellColourAt(grid.at(20, 10), false), red) << int(mode);
    EXPECT_PRED2(same, cellColourAt(grid.at(79, 10), false), blue) << int(mode);
    EXPECT_EQ(grid.at(20, 10).glyph, U' ') << "a flat colour is a blank on it";
  }
}

TEST(GraphicsCells, FinePatternsUseSextantsWhereTheFontHasThem) {
  host::render::IndexedFrame frame;
  frame.resize(320, 200);
  host::render::RgbPalette palette{};
  palette[1] = 0xFFFFFF;
  // Stripes one pixel wide, half a cell: the cells need finer symbols than a blank.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) frame.pixels[size_t(y * 320 + x)] = x % 2;
  }
  auto glyphs = [&](bool sextants) {
    GraphicsCells cells;
    TerminalCaps caps;
    caps.sextants = sextants;
    cells.setCaps(caps);
    CellGrid grid;
    cells.layout({160, 50}, 320, 200, false, grid);
    cells.update(frame, palette, {}, grid);
    std::u32string seen;
    for (const TerminalCell& c : grid.cells) {
      if (seen.find(c.glyph) == std::u32string::npos) seen += c.glyph;
    }
    return seen;
  };
  const std::u32string fine = glyphs(true);
  EXPECT_TRUE(std::any_of(fine.begin(), fine.end(), [](char32_t g) {
    return g == U'\u258C' || g == U'\u2590' || (g >= 0x1FB00 && g <= 0x1FB3B);
  })) << "left or right halves, or sextants";
  for (const char32_t g : glyphs(false)) {
    EXPECT_TRUE(g == U' ' || (g >= 0x2580 && g <= 0x259F)) << "the Linux console's blocks only";
  }
}

// 160 x 50 cells over 320 x 200: each cell two by four pixels, each quadrant two pixels.
TEST(GraphicsCells, WholePixelCellsShowEachQuadrantPatternExactly) {
  host::render::IndexedFrame frame;
  frame.resize(320, 200);
  host::render::RgbPalette palette{};
  palette[3] = 0x00FF00;
  palette[4] = 0xFF00FF;
  // Cell n (of the first 16) has quadrant q in colour 4 where bit q of n is set.
  for (int n = 0; n < 16; ++n) {
    for (int q = 0; q < 4; ++q) {
      for (int y = q / 2 * 2; y < q / 2 * 2 + 2; ++y) {
        frame.pixels[size_t(y * 320 + n * 2 + q % 2)] = n >> q & 1 ? 4 : 3;
      }
    }
  }
  GraphicsCells cells;
  CellGrid grid;
  cells.layout({160, 50}, 320, 200, false, grid);
  cells.update(frame, palette, {}, grid);
  const char32_t kQuadrants[16] = {U' ', U'▘', U'▝', U'▀', U'▖', U'▌', U'▞', U'▛',
                                   U'▗', U'▚', U'▐', U'▜', U'▄', U'▙', U'▟', U'█'};
  for (int n = 0; n < 16; ++n) {
    const TerminalCell& c = grid.at(n, 0);
    for (int q = 0; q < 4; ++q) {
      // Whether the symbol inks quadrant q.
      const char32_t g = c.glyph;
      const int i =
          int(std::find(std::begin(kQuadrants), std::end(kQuadrants), g) - std::begin(kQuadrants));
      ASSERT_LT(i, 16) << n << ": " << uint32_t(g);
      const bool inked = i >> q & 1;
      EXPECT_EQ(cellColourAt(c, inked), palette[n >> q & 1 ? 4 : 3]) << "cell " << n << " q " << q;
    }
  }
}

// Made anew only under the changed rows' spans, the cells end up as a picture made whole.
TEST(GraphicsCells, CellsMadeFromRowSpansMatchTheWholePictureMadeAfresh) {
  for (const TerminalSize size : {TerminalSize{160, 50}, TerminalSize{80, 24}}) {
    host::render::IndexedFrame frame;
    frame.resize(320, 200);
    host::render::RgbPalette palette{};
    for (int i = 0; i < 256; ++i) palette[size_t(i)] = uint32_t(i * 0x010305) & 0xFFFFFF;
    GraphicsCells cells;
    CellGrid grid;
    cells.layout(size, 320, 200, true, grid);
    cells.update(frame, palette, {}, grid);
    std::mt19937 rng(3);
    std::vector<host::render::RowSpan> rows(200);
    for (int step = 0; step < 40; ++step) {
      // A bead stamped somewhere: a 15 x 15 block of a few colours.
      std::fill(rows.begin(), rows.end(), host::render::RowSpan{});
      const int x0 = int(rng() % 305), y0 = int(rng() % 185);
      for (int y = y0; y < y0 + 15; ++y) {
        for (int x = x0; x < x0 + 15; ++x) {
          frame.pixels[size_t(y * 320 + x)] = uint8_t(8 + (x + y + step) % 5);
        }
        rows[size_t(y)] = {x0, x0 + 15};
      }
      cells.update(frame, palette, rows, grid);
    }
    GraphicsCells fresh;
    CellGrid whole;
    fresh.layout(size, 320, 200, true, whole);
    fresh.update(frame, palette, {}, whole);
    EXPECT_TRUE(grid.cells == whole.cells) << size.columns << "x" << size.rows;
  }
}

// The tubes as vornatubes draws them, after a few seconds: in every colour depth the cells
// wholly over a tube look unlike the cells wholly over the background (with 16 colours the
// ramps must not all fall on the same few).
TEST(GraphicsCells, TheTubesStandOutFromTheBackgroundInEveryColourDepth) {
  test_tubes::StillFrame still(test_tubes::countsAt(6));
  host::tubes::TubesSetup setup;
  setup.seed = 77;
  test_tubes::runTubesTo(setup, still);
  const host::render::IndexedFrame& frame = still.tracker.frame();
  const host::render::RgbPalette palette = host::render::rgbPalette(still.tracker.dac());
  std::array<int, 256> counts{};
  for (const uint8_t p : frame.pixels) ++counts[p];
  const uint8_t background =
      uint8_t(std::max_element(counts.begin(), counts.end()) - counts.begin());
  ASSERT_LT(counts[background], 64000 * 9 / 10) << "the tubes cover some of the screen";
  for (const ColourMode mode : {ColourMode::kTrueColour, ColourMode::k256, ColourMode::k16}) {
    for (const TerminalSize size : {TerminalSize{160, 50}, TerminalSize{80, 24}}) {
      GraphicsCells cells;
      TerminalCaps caps;
      caps.colours = mode;
      cells.setCaps(caps);
      CellGrid grid;
      cells.layout(size, 320, 200, false, grid);
      cells.update(frame, palette, {}, grid);
      // Cells of 320 / 160 = 2 columns; 80 x 24 holds 76 x 24 cells, from column 2 on.
      const int width = size.columns == 160 ? 160 : 76, left = (size.columns - width) / 2;
      const int height = size.columns == 160 ? 50 : 24;
      std::optional<TerminalCell> backgroundLook;
      int tubeCells = 0, standingOut = 0;
      for (int cy = 0; cy < height; ++cy) {
        for (int cx = 0; cx < width; ++cx) {
          int inBackground = 0, all = 0;
          for (int y = cy * 200 / height; y < (cy + 1) * 200 / height; ++y) {
            for (int x = cx * 320 / width; x < (cx + 1) * 320 / width; ++x) {
              inBackground += frame.at(x, y) == background;
              ++all;
            }
          }
          const TerminalCell& cell = grid.at(left + cx, (size.rows - height) / 2 + cy);
          if (inBackground == all) {
            if (!backgroundLook) backgroundLook = cell;
            EXPECT_TRUE(looksSame(cell, *backgroundLook)) << "the background is one colour";
          } else if (inBackground == 0) {
            ++tubeCells;
            standingOut += !looksSame(
                cell, TerminalCell{U' ', 0, backgroundLook ? backgroundLook->background : 0});
          }
        }
      }
      ASSERT_TRUE(backgroundLook.has_value());
      ASSERT_GT(tubeCells, 50) << int(mode);
      EXPECT_GT(standingOut, tubeCells * 9 / 10)
          << "mode " << int(mode) << " at " << size.columns << "x" << size.rows << ": "
          << standingOut << " of " << tubeCells;
    }
  }
}

// Whatever the cell's size and colours, its symbol and two colours leave no more error than
// any other symbol (or a blank) in any two of the cell's colours, each pixel weighed by its
// share of each part.
TEST(BlockFit, EachCellTakesTheSymbolAndColoursOfLeastError) {
  auto distance = [](uint32_t a, uint32_t b) {
    const int dr = int(a >> 16 & 0xFF) - int(b >> 16 & 0xFF);
    const int dg = int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF), db = int(a & 0xFF) - int(b & 0xFF);
    return int64_t(3 * dr * dr + 4 * dg * dg + 2 * db * db);
  };
  std::mt19937 rng(11);
  for (const bool sextants : {true, false}) {
    const SymbolSet set = alignedSymbols(2, 6, sextants);
    for (const TerminalSize size : {TerminalSize{2, 4}, TerminalSize{4, 8}, TerminalSize{5, 9},
                                    TerminalSize{3, 7}, TerminalSize{1, 1}, TerminalSize{16, 20}}) {
      const std::vector<Cover> cover = coverOf(size.columns, size.rows, 2, 6, set);
      const int trials = int(20'000 / cover.size());
      for (int trial = 0; trial < trials; ++trial) {
        host::render::RgbPalette palette{};
        for (uint32_t& c : palette) c = rng() & 0xFFFFFF;
        palette[7] = palette[6];  // two indices of one colour are one colour
        const int colours = 1 + trial % 12;
        std::vector<uint8_t> pixels(size_t(size.columns * size.rows));
        for (uint8_t& p : pixels) p = uint8_t(rng() % unsigned(colours) + 2);
        // The error of showing the parts in `on` in one colour and the rest in the other.
        auto error = [&](uint64_t on, uint32_t ink, uint32_t paper) {
          int64_t sum = 0;
          for (const Cover& c : cover) {
            sum += c.weight * distance(palette[pixels[c.pixel]], on >> c.part & 1 ? ink : paper);
          }
          return sum;
        };
        std::vector<uint32_t> own;  // the cell's colours
        for (const uint8_t p : pixels) {
          if (std::find(own.begin(), own.end(), palette[p]) == own.end()) own.push_back(palette[p]);
        }
        int64_t least = INT64_MAX;
        for (const uint32_t a : own) {
          for (const uint32_t b : own) {
            least = std::min(least, error(0, 0, b));
            for (const BlockSymbol& s : set.symbols) least = std::min(least, error(s.parts, a, b));
          }
        }
        const FittedCell fit = fitCell(pixels.data(), cover, set, palette);
        uint64_t on = 0;
        for (const BlockSymbol& s : set.symbols) on = s.glyph == fit.glyph ? s.parts : on;
        ASSERT_TRUE(fit.glyph == U' ' || on != 0) << uint32_t(fit.glyph);
        ASSERT_EQ(error(on, palette[fit.foreground], palette[fit.background]), least)
            << size.columns << "x" << size.rows << " trial " << trial;
      }
    }
  }
}

// Steady cells: a change the cell's look still shows nearly as well leaves the look; one it
// shows badly, or a cell of one colour, takes the new look.
TEST(GraphicsCells, SteadyCellsKeepALookThatStillFits) {
  host::render::RgbPalette palette{};
  palette[1] = 0xFF0000;
  palette[2] = 0x0000FF;
  palette[3] = 0xF00000;  // nearly red
  palette[4] = 0x00FF00;
  const struct {
    const char* change;  // the cell's 2 x 4 pixels afterwards, row by row
    bool kept;
  } cases[] = {
      {"12121212", true},   // as it was: nothing to do
      {"32321212", true},   // half the left nearly red: either red does as well
      {"44441212", false},  // the top green: ▌ shows it badly
      {"44444444", false},  // one colour: exactly that
  };
  for (const auto& c : cases) {
    host::render::IndexedFrame frame;
    frame.resize(320, 200);
    auto paint = [&](const char* pixels) {
      for (int i = 0; i < 8; ++i)
        frame.pixels[size_t(i / 2 * 320 + i % 2)] = uint8_t(pixels[i] - '0');
    };
    paint("12121212");  // ▌, red on blue
    GraphicsCells cells;
    cells.setSteady(true);
    CellGrid grid;
    cells.layout({160, 50}, 320, 200, false, grid);
    cells.update(frame, palette, {}, grid);
    const TerminalCell before = grid.at(0, 0);
    ASSERT_EQ(before.glyph, U'▌');
    paint(c.change);
    std::vector<host::render::RowSpan> rows(200);
    for (int y = 0; y < 4; ++y) rows[size_t(y)] = {0, 2};
    cells.update(frame, palette, rows, grid);
    GraphicsCells fresh;
    CellGrid whole;
    fresh.layout({160, 50}, 320, 200, false, whole);
    fresh.update(frame, palette, {}, whole);
    EXPECT_EQ(grid.at(0, 0), c.kept ? before : whole.at(0, 0)) << c.change;
    EXPECT_EQ(cells.changedCells()[0].empty(), c.kept) << c.change;
  }
}

// The tubes as the front-end sends them, a frame at its pace, each update over the last: the
// terminal ends up as one update of the last frame taken would make it on a blank one.
TEST(TerminalScreen, TubesSentFrameAfterFrameEndAsTheLastFrameSentWhole) {
  struct Sender : host::Frontend {
    TerminalScreen screen{TerminalCaps{}, true};
    TerminalModel terminal{80, 24};
    int64_t now = 0;
    int frames = 0, taken = 0, flat = 0, detailed = 0, detailedAlike = 0;
    uint64_t until = test_tubes::countsAt(4);
    void present(machine::Machine& m) override {
      if (m.now() >= until) throw machine::PowerOff{};
      now += 14'285'714;  // 70 frames a second
      ++frames;
      if (!screen.due(now)) return;
      ++taken;
      std::string out;
      screen.update(m, now, out);
      terminal.run(out);
      if (m.now() < until - test_tubes::countsAt(0.05)) return;
      // The last frame taken: the same picture made whole, on a terminal of its own. A cell
      // of one colour is that colour; a cell of more may keep a look that is nearly as good.
      TerminalScreen fresh(TerminalCaps{}, true);
      fresh.setSize({80, 24}, TerminalSize{10, 20});
      TerminalModel blank(80, 24);
      out.clear();
      fresh.update(m, now, out);
      blank.run(out);
      for (size_t i = 0; i < blank.screen.cells.size(); ++i) {
        const TerminalCell& made = blank.screen.cells[i];
        const bool alike = showsAlike(terminal.screen.cells[i], made);
        if (made.glyph == U' ') {
          EXPECT_TRUE(alike) << "cell " << i;
        }
        ++(made.glyph == U' ' ? flat : detailed);
        detailedAlike += made.glyph != U' ' && alike;
      }
      throw machine::PowerOff{};
    }
    void pollInput(machine::Machine&) override {}
    void sleepUntil(machine::Machine&, uint64_t) override {}
  } sender;
  sender.screen.setSize({80, 24}, TerminalSize{10, 20});
  host::tubes::TubesSetup setup;
  setup.seed = 5;
  setup.parameters[0] = '9';
  setup.clock = machine::ClockKind::kVirtual;
  host::tubes::TubesMachine tubes(setup);
  std::ostringstream diagnostics;
  host::Session session(sender, true, std::nullopt, diagnostics);
  session.run(tubes.pc());
  EXPECT_GT(sender.frames, 200) << diagnostics.str();
  ASSERT_GT(sender.detailed, 100);
  EXPECT_GT(sender.flat, 100);
  // Most cells of more colours are as a whole picture makes them.
  EXPECT_GE(sender.detailedAlike * 4, sender.detailed * 3)
      << sender.detailedAlike << " of " << sender.detailed;
  // Every second frame of 70 a second.
  EXPECT_NEAR(sender.taken, sender.frames / 2, 2);
}

// Ctrl+F11's zoom: a quarter of the graphics screen over the whole picture, quarter by quarter.
TEST(TerminalScreen, ZoomShowsEachQuarterOverTheWholePictureThenAllAgain) {
  machine::Machine m;
  m.memory().write8(machine::bda::kVideoMode, 0x13);
  m.vga().setDacEntry(1, 63, 0, 0);
  m.vga().setDacEntry(2, 0, 0, 63);
  m.vga().setDacEntry(3, 0, 63, 0);
  m.vga().setDacEntry(4, 63, 63, 63);
  uint8_t* screen = m.memory().at(machine::addr::kScreen);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) screen[y * 320 + x] = uint8_t(1 + (x >= 160) + (y >= 100) * 2);
  }
  TerminalScreen shown(TerminalCaps{}, false);
  shown.setSize({80, 24}, TerminalSize{10, 20});
  TerminalModel terminal(80, 24);
  auto colourAt = [&](int col, int row) {
    std::string out;
    shown.update(m, 0, out);
    terminal.run(out);
    return cellColourAt(terminal.screen.at(col, row), false);
  };
  // The whole screen: 76 x 24 cells from column 2, each quarter 38 x 12.
  EXPECT_EQ(colourAt(10, 5), 0xFF0000u);
  EXPECT_EQ(colourAt(70, 5), 0x0000FFu);
  EXPECT_EQ(colourAt(10, 20), 0x00FF00u);
  const uint32_t quarters[4] = {0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF};
  for (int q = 0; q < 4; ++q) {
    shown.zoomNext();
    for (const auto& [col, row] : {std::pair{3, 0}, std::pair{40, 12}, std::pair{76, 23}}) {
      EXPECT_EQ(colourAt(col, row), quarters[q]) << "quarter " << q << " at " << col << "," << row;
    }
  }
  shown.zoomNext();
  EXPECT_EQ(shown.zoom(), 0);
  EXPECT_EQ(colourAt(10, 5), 0xFF0000u);
  EXPECT_EQ(colourAt(70, 20), 0xFFFFFFu);
}

// What kitty makes of its graphics escapes (ESC _ G keys ; base64 ESC \): the first chunk's
// keys, the chunks joined (m=1: more follow), then base64 and, with o=z, zlib undone.
struct KittyImage {
  std::map<std::string, std::string> keys;
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB
};
KittyImage readKittyImage(const std::string& bytes) {
  KittyImage image;
  std::string payload;
  bool more = true;
  for (size_t at = bytes.find("\x1b_G"); more && at != std::string::npos;
       at = bytes.find("\x1b_G", at)) {
    const size_t end = bytes.find("\x1b\\", at);
    EXPECT_NE(end, std::string::npos) << "an escape left open";
    if (end == std::string::npos) break;
    const std::string body = bytes.substr(at + 3, end - at - 3);
    const size_t semicolon = body.find(';');
    std::map<std::string, std::string> keys;
    std::stringstream control(body.substr(0, semicolon));
    for (std::string pair; std::getline(control, pair, ',');) {
      keys[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
    }
    if (image.keys.empty()) {
      image.keys = keys;
    } else {
      EXPECT_EQ(keys.size(), 1u) << "later chunks have m alone: " << body.substr(0, semicolon);
    }
    const std::string chunk = semicolon == std::string::npos ? "" : body.substr(semicolon + 1);
    EXPECT_LE(chunk.size(), 4096u);
    payload += chunk;
    more = keys["m"] == "1";
    at = end;
  }
  EXPECT_FALSE(more) << "the last chunk has m=0";
  gsize size = 0;
  guchar* decoded = g_base64_decode(payload.c_str(), &size);
  std::vector<uint8_t> pixels(decoded, decoded + size);
  g_free(decoded);
  if (image.keys["o"] == "z") {
    uLongf unpacked = uLongf(std::stoi(image.keys["s"]) * std::stoi(image.keys["v"]) * 4);
    std::vector<uint8_t> out(unpacked);
    EXPECT_EQ(uncompress(out.data(), &unpacked, pixels.data(), uLong(pixels.size())), Z_OK);
    out.resize(unpacked);
    pixels = out;
  }
  EXPECT_EQ(image.keys["f"], "24");
  image.width = std::stoi(image.keys["s"]);
  image.height = std::stoi(image.keys["v"]);
  EXPECT_EQ(pixels.size(), size_t(image.width) * size_t(image.height) * 3);
  for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
    image.rgb.push_back(uint32_t(pixels[i]) << 16 | uint32_t(pixels[i + 1]) << 8 | pixels[i + 2]);
  }
  return image;
}

TEST(GraphicsCells, PicturesAreSixelsOrKittyImagesAtAWholeMultipleCentred) {
  host::render::IndexedFrame frame;
  frame.resize(320, 200);
  host::render::RgbPalette palette{};
  palette[1] = 0xFF8000;
  for (size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = uint8_t(i % 7 == 0);
  for (const PictureMode mode : {PictureMode::kSixel, PictureMode::kKitty}) {
    GraphicsCells cells;
    TerminalCaps caps;
    caps.pictures = mode;
    cells.setCaps(caps);
    CellGrid grid;
    // 76 x 24 cells of 10 x 20 pixels hold twice 320 x 200; 640 x 400 take 64 x 20 cells.
    cells.layout({80, 24}, 320, 200, false, grid);
    std::string out;
    cells.picture(frame, palette, TerminalSize{10, 20}, out);
    EXPECT_EQ(out.rfind("\x1b[3;9H", 0), 0u) << "moved to the centred place first";
    if (mode == PictureMode::kSixel) {
      const size_t start = out.find("\x1bP");
      ASSERT_NE(start, std::string::npos);
      // 400 rows and two of black to end the last band of six, in the picture's own colours.
      EXPECT_NE(out.find("\"1;1;640;402", start), std::string::npos) << out.substr(start, 40);
      EXPECT_NE(out.find(";2;100;50;0", start), std::string::npos) << out.substr(start, 60);
    } else {
      const KittyImage image = readKittyImage(out);
      EXPECT_EQ(image.keys.at("a"), "T");
      EXPECT_EQ(image.keys.at("q"), "2") << "no replies: they would come in as keys";
      EXPECT_EQ(image.keys.at("C"), "1") << "the cursor stays";
      EXPECT_EQ(image.keys.count("c") + image.keys.count("r"), 0u) << "drawn at its own size";
      ASSERT_EQ(image.width, 640);
      ASSERT_EQ(image.height, 400);
      for (int y = 0; y < 400; y += 3) {
        for (int x = 0; x < 640; x += 5) {
          const uint32_t want = palette[frame.at(x / 2, y / 2)];
          ASSERT_EQ(image.rgb[size_t(y * 640 + x)], want) << x << "," << y;
        }
      }
    }
  }
}

// Where the terminal does not say how large its cells are, kitty stretches the picture over
// the cells it is laid out on, not over as many cells as it has pixels.
TEST(GraphicsCells, KittyPicturesOfUnknownCellsCoverTheirCells) {
  host::render::IndexedFrame frame;
  frame.resize(320, 200);
  GraphicsCells cells;
  TerminalCaps caps;
  caps.pictures = PictureMode::kKitty;
  cells.setCaps(caps);
  CellGrid grid;
  cells.layout({80, 24}, 320, 200, false, grid);  // 76 x 24 cells
  std::string out;
  cells.picture(frame, {}, std::nullopt, out);
  const KittyImage image = readKittyImage(out);
  EXPECT_EQ(image.keys.at("c"), "76");
  EXPECT_EQ(image.keys.at("r"), "24");
}

TEST(TextCells, ViewportFollowsTheCursorWhenTheTerminalIsShort) {
  host::render::TextPage page;
  // A cell is a character byte and an attribute byte, so 160 bytes make a row of 80 cells.
  for (size_t i = 0; i < page.cells.size(); i += 2) {
    page.cells[i] = uint8_t('A' + (i / 160) % 26);  // each row its letter
    page.cells[i + 1] = 0x07;
  }
  page.cells[0] = 0xC4;
  page.cursor = host::render::cursorLines(0x0607);
  page.cursorRow = 24;
  page.cursorColumn = 3;
  host::render::RgbPalette palette{};
  palette[7] = 0xAAAAAA;
  const TerminalSize size{80, 24};
  const TextViewport view = textViewport(page, size);
  // The page's 25 rows exceed the terminal's 24 and the cursor is on row 24, so row 0 is dropped:
  // 'B' comes first, 'Y' last, and the cursor lands on row 24 - 1 = 23.
  EXPECT_EQ(view.firstRow, 1);
  EXPECT_EQ(view.rows, 24);
  CellGrid grid;
  const TerminalCursor cursor = textCells(page, palette, size, view, grid);
  EXPECT_EQ(grid.at(0, 0).glyph, U'B');
  EXPECT_EQ(grid.at(0, 23).glyph, U'Y');
  EXPECT_EQ(grid.at(0, 0).foreground, 0xAAAAAAu);
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.row, 23);
  EXPECT_EQ(cursor.column, 3);
  EXPECT_FALSE(cursor.block);
  page.cursorRow = 0;
  const TextViewport top = textViewport(page, size);
  EXPECT_EQ(top.firstRow, 0);
  textCells(page, palette, size, top, grid);
  EXPECT_EQ(grid.at(0, 0).glyph, U'\u2500');  // C4h as box drawing
}

}  // namespace

namespace {

TEST(TerminalCaps, ColoursAndPicturesFromTheEnvironment) {
  using host::terminal::detectTerminalCaps;
  const struct {
    std::vector<std::string> env;
    ColourMode colours;
    bool pictures;  // sixel or kitty rather than symbols
    bool sextants;
  } cases[] = {
      {{"TERM=xterm-256color", "COLORTERM=truecolor"}, ColourMode::kTrueColour, false, true},
      {{"TERM=xterm-256color"}, ColourMode::k256, false, true},
      {{"TERM=xterm"}, ColourMode::k256, false, true},  // Debian's stock xterm
      {{"TERM=rxvt-unicode"}, ColourMode::k256, false, true},
      {{"TERM=xterm-16color"}, ColourMode::k16, false, true},
      {{"TERM=xterm-color"}, ColourMode::k16, false, true},
      {{"TERM=vt220"}, ColourMode::k16, false, false},
      {{"TERM=linux"}, ColourMode::k16, false, false},
      {{"TERM=screen"}, ColourMode::k256, false, true},
      {{"TERM=tmux-256color", "TMUX=/tmp/x,1,0"}, ColourMode::k256, false, true},
      {{"TERM=xterm-kitty", "KITTY_WINDOW_ID=1"}, ColourMode::kTrueColour, true, true},
      {{"TERM=foot", "COLORTERM=truecolor"}, ColourMode::kTrueColour, true, true},
      {{"TERM=foot", "COLORTERM=truecolor", "TMUX=/tmp/x,1,0"},
       ColourMode::kTrueColour,
       false,
       true},
  };
  for (const auto& c : cases) {
    const host::terminal::TerminalCaps caps = detectTerminalCaps(c.env);
    EXPECT_EQ(caps.colours, c.colours) << c.env[0];
    EXPECT_EQ(caps.pictures != host::terminal::PictureMode::kSymbols, c.pictures) << c.env[0];
    EXPECT_EQ(caps.sextants, c.sextants) << c.env[0];
  }
}

TEST(TerminalPainter, SendsColoursAsTheTerminalTakesThem) {
  // In 16 colours, 0 to 7 are sent as 30 or 40 plus the number, and 8 to 15 as 90 or 100 plus the
  // number less 8: background 12 becomes 104, foreground 9 becomes 91. The closing m in each text
  // means that no attribute may follow the colours.
  const struct {
    ColourMode mode;
    uint32_t foreground, background;
    const char* sgr;
  } cases[] = {
      {ColourMode::kTrueColour, 0x102030, 0x405060, "38;2;16;32;48;48;2;64;80;96m"},
      {ColourMode::k256, 196, 21, "38;5;196;48;5;21m"},
      {ColourMode::k16, 1, 12, "31;104m"},
      {ColourMode::k16, 9, 0, "91;40m"},
  };
  for (const auto& c : cases) {
    TerminalPainter painter;
    painter.setColourMode(c.mode);
    CellGrid grid;
    grid.resize(2, 1);
    grid.at(0, 0) = {U'x', c.foreground, c.background};
    std::string out;
    painter.paint(grid, {}, out);
    EXPECT_NE(out.find(c.sgr), std::string::npos) << int(c.mode) << ": " << out;
  }
  // Pure red is the cube entry 16 + 36 x 5 = 196. Grey 80h is 128 = 8 + 10 x 12, step 12 of the
  // ramp that starts at 232, so 244.
  EXPECT_EQ(host::terminal::nearest256(0xFF0000), 196);
  EXPECT_EQ(host::terminal::nearest256(0x808080), 244);
  EXPECT_EQ(host::terminal::nearest16(0xFFFFFF), 15);
}

}  // namespace
