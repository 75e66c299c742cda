// What the terminal front-end sends: a small model of a terminal replays the bytes, so the
// tests see both the screen that results and how many bytes it took.
#include "host/terminal/terminal_painter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "host/render/indexed_frame.h"
#include "host/render/text_page.h"
#include "host/terminal/picture_cells.h"

namespace {
using namespace host::terminal;

// Understands what the painter sends: CUP, CUF, SGR (0, 4, 24, 5, 25, 38;2, 48;2), ED 2,
// cursor show/hide and shape, synchronised update, and UTF-8 text.
struct TerminalModel {
  CellGrid screen;
  int col = 0, row = 0;
  TerminalCell pen;
  bool cursorShown = true;

  explicit TerminalModel(int columns, int rows) {
    screen.resize(columns, rows);
    for (TerminalCell& c : screen.cells) c.background = 0x123456;  // not black: catches gaps
  }

  void run(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        ASSERT_EQ(bytes[i + 1], '[');
        size_t end = i + 2;
        while (!(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
        continue;
      }
      char32_t u = b;
      size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      if (length > 1) u = b & (0x7F >> length);
      for (size_t k = 1; k < length; ++k) u = u << 6 | (bytes[i + k] & 0x3F);
      i += length;
      ASSERT_LT(col, screen.columns);
      TerminalCell& cell = screen.at(col, row);
      cell = pen;
      cell.glyph = u;
      if (col + 1 < screen.columns) ++col;
    }
  }

  void control(const std::string& p, char final) {
    std::vector<int> n;
    size_t s = p[0] == '?' ? 1 : 0;
    while (s <= p.size()) {
      size_t e = p.find(';', s);
      if (e == std::string::npos) e = p.size();
      n.push_back(e > s ? std::stoi(p.substr(s, e - s)) : 0);
      s = e + 1;
    }
    if (p[0] == '?') {
      if (n[0] == 25) cursorShown = final == 'h';
      return;
    }
    switch (final) {
      case 'H':
        row = n[0] - 1;
        col = n[1] - 1;
        break;
      case 'C':
        col += n[0] == 0 ? 1 : n[0];
        break;
      case 'J':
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
  if (a.glyph == U' ' && !a.underline) return true;
  return a.foreground == b.foreground && a.blink == b.blink;
}

void expectShows(const TerminalModel& t, const CellGrid& grid) {
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.columns; ++c) {
      ASSERT_TRUE(looksSame(t.screen.at(c, r), grid.at(c, r))) << "cell " << c << "," << r;
    }
  }
}

CellGrid randomGrid(std::mt19937& rng, int columns, int rows, const CellGrid* base, int changes) {
  CellGrid g;
  if (base != nullptr) {
    g = *base;
  } else {
    g.resize(columns, rows);
    changes = columns * rows;
  }
  const uint32_t colours[] = {0x000000, 0xAAAAAA, 0x0000AA, 0xFFFF55};
  for (int i = 0; i < changes; ++i) {
    TerminalCell& c = g.at(int(rng() % unsigned(columns)), int(rng() % unsigned(rows)));
    c.glyph = rng() % 3 == 0 ? U' ' : rng() % 2 ? U'\u2580' : char32_t(U'A' + rng() % 26);
    c.foreground = colours[rng() % 4];
    c.background = colours[rng() % 4];
    c.blink = rng() % 5 == 0;
    c.underline = rng() % 7 == 0;
  }
  return g;
}

TEST(TerminalPainter, ScreenEndsUpAsEachGridThroughAnySeriesOfChanges) {
  std::mt19937 rng(7);
  TerminalModel terminal(17, 5);
  TerminalPainter painter;
  CellGrid grid = randomGrid(rng, 17, 5, nullptr, 0);
  for (int step = 0; step < 200; ++step) {
    std::string out;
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
    if (step == 100) painter.forget();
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
  EXPECT_TRUE(out.empty());
  grid.at(80, 20) = {U'\u2580', 0xFF0000, 0x00FF00};
  painter.paint(grid, {}, out);
  // Begin and end of the update, a move, two colours and a three-byte character.
  EXPECT_LE(out.size(), 70u) << out.size();
  // The neighbour in the same colours costs the character alone.
  out.clear();
  grid.at(81, 20) = {U'\u2580', 0xFF0000, 0x00FF00};
  painter.paint(grid, {}, out);
  const size_t withMove = out.size();
  out.clear();
  grid.at(82, 20) = {U'\u2580', 0xFF0000, 0x00FF00};
  painter.paint(grid, {}, out);
  EXPECT_EQ(out.size(), withMove) << "the pen stays; only the move and the glyph";
  EXPECT_EQ(out.find("38;2"), std::string::npos);
}

TEST(GraphicsCells, HalfBlocksAverageThePixelsEachCovers) {
  host::render::IndexedFrame frame;
  frame.resize(8, 8);
  host::render::RgbPalette palette{};
  palette[1] = 0xFF0000;
  palette[2] = 0x0000FF;
  // Left half colour 1, right half colour 2; the bottom half of the right is 1 too.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) frame.pixels[size_t(y * 8 + x)] = x < 4 || y >= 4 ? 1 : 2;
  }
  frame.pixels[0] = 2;  // one pixel in the first 2x2 box
  GraphicsCells cells;
  CellGrid grid;
  cells.layout({6, 2}, 8, 8, false, grid);  // 4 x 4 half-block pixels in 4 x 2 cells, centred
  cells.update(frame, palette, {0, 0, 8, 8}, grid);
  // Columns 0 and 5 are the margins.
  EXPECT_EQ(grid.at(0, 0).background, 0u);
  EXPECT_EQ(grid.at(0, 0).glyph, U' ');
  const TerminalCell& first = grid.at(1, 0);
  EXPECT_EQ(first.glyph, U'\u2580');
  EXPECT_EQ(first.foreground, 0xBF0040u);  // three red, one blue, rounded
  EXPECT_EQ(first.background, 0xFF0000u);
  const TerminalCell& right = grid.at(4, 0);
  EXPECT_EQ(right.background, 0x0000FFu);
  EXPECT_EQ(right.glyph, U' ');  // two equal halves: a blank on that colour
  EXPECT_EQ(grid.at(4, 1).background, 0xFF0000u);
  EXPECT_EQ(grid.at(5, 1).background, 0u);
}

TEST(TextCells, ViewportFollowsTheCursorWhenTheTerminalIsShort) {
  host::render::TextPage page;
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
