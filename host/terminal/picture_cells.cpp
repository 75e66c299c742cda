#include "host/terminal/picture_cells.h"

#include <algorithm>

#include "host/cp866.h"
#include "host/render/text_render.h"

namespace host::terminal {
namespace {
constexpr char32_t kUpperHalf = U'\u2580';

uint32_t average(const render::IndexedFrame& frame, const render::RgbPalette& palette, int x0,
                 int x1, int y0, int y1) {
  uint32_t r = 0, g = 0, b = 0;
  for (int y = y0; y < y1; ++y) {
    const uint8_t* line = &frame.pixels[size_t(y) * frame.width];
    for (int x = x0; x < x1; ++x) {
      const uint32_t c = palette[line[x]];
      r += c >> 16 & 0xFF;
      g += c >> 8 & 0xFF;
      b += c & 0xFF;
    }
  }
  const uint32_t n = uint32_t((x1 - x0) * (y1 - y0));
  if (n == 0) return 0;
  return ((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((b + n / 2) / n);
}
}  // namespace

void GraphicsCells::layout(TerminalSize size, int width, int height, bool aspect43,
                           CellGrid& grid) {
  grid.resize(size.columns, size.rows);
  // The shape on screen: square half-block pixels, 4:3 stretching the height to 3/4 width.
  const int shapeHeight = aspect43 ? width * 3 / 4 : height;
  const int room = size.rows * 2;
  // Never larger than the picture itself; otherwise as large as the terminal allows.
  width_ = std::min({width, size.columns, room * width / shapeHeight});
  width_ = std::max(width_, 1);
  height_ = std::max(1, std::min(room, width_ * shapeHeight / width));
  left_ = (size.columns - width_) / 2;
  top_ = (size.rows - (height_ + 1) / 2) / 2;
  xs_.resize(size_t(width_) + 1);
  ys_.resize(size_t(height_) + 1);
  for (int i = 0; i <= width_; ++i) xs_[size_t(i)] = i * width / width_;
  for (int j = 0; j <= height_; ++j) ys_[size_t(j)] = j * height / height_;
}

void GraphicsCells::update(const render::IndexedFrame& frame, const render::RgbPalette& palette,
                           const render::PixelRect& changed, CellGrid& grid) const {
  if (changed.empty() || width_ == 0) return;
  // The shrunk pixels whose boxes meet the change.
  int firstX = 0;
  while (firstX < width_ && xs_[size_t(firstX) + 1] <= changed.x0) ++firstX;
  int lastX = firstX;
  while (lastX < width_ && xs_[size_t(lastX)] < changed.x1) ++lastX;
  int firstY = 0;
  while (firstY < height_ && ys_[size_t(firstY) + 1] <= changed.y0) ++firstY;
  int lastY = firstY;
  while (lastY < height_ && ys_[size_t(lastY)] < changed.y1) ++lastY;
  auto pixel = [&](int x, int y) {
    if (y >= height_) return uint32_t{0};  // below an odd number of rows
    return average(frame, palette, xs_[size_t(x)], std::max(xs_[size_t(x) + 1], xs_[size_t(x)] + 1),
                   ys_[size_t(y)], std::max(ys_[size_t(y) + 1], ys_[size_t(y)] + 1));
  };
  for (int cy = firstY / 2; cy * 2 < lastY; ++cy) {
    for (int x = firstX; x < lastX; ++x) {
      const uint32_t upper = pixel(x, cy * 2);
      const uint32_t lower = pixel(x, cy * 2 + 1);
      TerminalCell& cell = grid.at(left_ + x, top_ + cy);
      // Two pixels of one colour are a blank on that background: no foreground to send.
      cell.glyph = upper == lower ? U' ' : kUpperHalf;
      cell.foreground = upper == lower ? 0 : upper;
      cell.background = lower;
    }
  }
}

TextViewport textViewport(const render::TextPage& page, TerminalSize size) {
  TextViewport view;
  view.rows = std::min(size.rows, render::kTextRows);
  view.columns = std::min<int>(size.columns, page.columns);
  if (view.rows < render::kTextRows && page.cursorRow >= view.rows &&
      page.cursorRow < render::kTextRows) {
    view.firstRow = page.cursorRow - view.rows + 1;
  }
  return view;
}

TerminalCursor textCells(const render::TextPage& page, const render::RgbPalette& palette,
                         TerminalSize size, const TextViewport& view, CellGrid& grid) {
  if (grid.columns != size.columns || grid.rows != size.rows) grid.resize(size.columns, size.rows);
  for (int row = 0; row < view.rows; ++row) {
    for (int col = 0; col < view.columns; ++col) {
      const int pageRow = view.firstRow + row;
      const render::CellLook look = render::cellLook(page.mode, page.attribute(pageRow, col));
      TerminalCell& cell = grid.at(col, row);
      cell.glyph = cp866ToUnicode(page.character(pageRow, col));
      if (cell.glyph == U'\u00A0') cell.glyph = U' ';
      cell.foreground = palette[look.foreground];
      cell.background = palette[look.background];
      cell.blink = look.blinks;
      cell.underline = look.underline;
      if (cell.glyph == U' ' && !cell.underline) {
        cell.foreground = 0;  // of no meaning on a blank: keeps equal blanks equal
        cell.blink = false;
      }
    }
  }
  TerminalCursor cursor;
  const int row = page.cursorRow - view.firstRow;
  cursor.visible = page.cursor.visible && page.cursorInside() && row >= 0 && row < view.rows &&
                   page.cursorColumn < view.columns;
  cursor.row = row;
  cursor.column = page.cursorColumn;
  cursor.block = page.cursor.visible && page.cursor.last - page.cursor.first >= 4;
  return cursor;
}

}  // namespace host::terminal
