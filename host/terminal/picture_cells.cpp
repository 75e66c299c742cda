#include "host/terminal/picture_cells.h"

#include <chafa.h>

#include <algorithm>

#include "host/cp866.h"
#include "host/render/text_render.h"

namespace host::terminal {
namespace {
constexpr int kTileColumns = 16, kTileRows = 8;
// A picture is sent whole for every change: three times 320 x 200 is about 120 KB of sixels.
constexpr int kMaxPictureMultiple = 3;
}  // namespace

struct GraphicsCells::Chafa {
  ChafaCanvas* canvas = nullptr;  // the whole picture (pictures)
  ChafaCanvasConfig* symbols = nullptr;
  std::vector<std::pair<int, ChafaCanvas*>> tiles;  // by size (symbols)
  bool pictures = false;
  int cellWidth = 0, cellHeight = 0;
  ~Chafa() {
    if (canvas != nullptr) chafa_canvas_unref(canvas);
    if (symbols != nullptr) chafa_canvas_config_unref(symbols);
    for (auto& tile : tiles) chafa_canvas_unref(tile.second);
  }
};

GraphicsCells::GraphicsCells() : chafa_(std::make_unique<Chafa>()) {
  // One thread: the picture is small, and the machine runs beside it.
  chafa_set_n_threads(1);
}
GraphicsCells::~GraphicsCells() = default;

void GraphicsCells::setCaps(const TerminalCaps& caps) {
  caps_ = caps;
  chafa_ = std::make_unique<Chafa>();
}

void GraphicsCells::layout(TerminalSize size, int width, int height, bool aspect43,
                           CellGrid& grid) {
  grid.resize(size.columns, size.rows);
  // The shape on screen in half cells (square): 4:3 stretches the height to 3/4 width.
  const int shapeHeight = aspect43 ? width * 3 / 4 : height;
  const int room = size.rows * 2;
  aspect43_ = aspect43;
  width_ = std::max(1, std::min({width, size.columns, room * width / shapeHeight}));
  height_ = std::max(1, std::min(size.rows, (width_ * shapeHeight / width + 1) / 2));
  left_ = (size.columns - width_) / 2;
  top_ = (size.rows - height_) / 2;
  chafa_ = std::make_unique<Chafa>();
}

void GraphicsCells::makeCanvas(bool pictures, int cellWidth, int cellHeight) {
  if (pictures && chafa_->canvas != nullptr && chafa_->pictures && chafa_->cellWidth == cellWidth &&
      chafa_->cellHeight == cellHeight) {
    return;
  }
  if (!pictures && chafa_->symbols != nullptr) return;
  chafa_ = std::make_unique<Chafa>();
  chafa_->pictures = pictures;
  chafa_->cellWidth = cellWidth;
  chafa_->cellHeight = cellHeight;
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, width_, height_);
  if (pictures) {
    // A picture of exactly cellWidth x cellHeight pixels: "cells" of one pixel each.
    chafa_canvas_config_set_geometry(config, cellWidth, cellHeight);
    chafa_canvas_config_set_pixel_mode(config, caps_.pictures == PictureMode::kKitty
                                                   ? CHAFA_PIXEL_MODE_KITTY
                                                   : CHAFA_PIXEL_MODE_SIXELS);
    chafa_canvas_config_set_cell_geometry(config, 1, 1);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    // The screen has 256 colours at most and no gradients to smooth: dithering would only
    // add noise, and bytes.
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  } else {
    chafa_canvas_config_set_canvas_mode(
        config, caps_.colours == ColourMode::kTrueColour ? CHAFA_CANVAS_MODE_TRUECOLOR
                : caps_.colours == ColourMode::k256      ? CHAFA_CANVAS_MODE_INDEXED_240
                                                         : CHAFA_CANVAS_MODE_INDEXED_16);
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    // Blocks that line up with the pixels: sextants (2 x 3), quadrants, halves, solid.
    int tags = CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID | CHAFA_SYMBOL_TAG_HALF;
    if (caps_.sextants) tags |= CHAFA_SYMBOL_TAG_QUAD | CHAFA_SYMBOL_TAG_SEXTANT;
    chafa_symbol_map_add_by_tags(symbols, ChafaSymbolTags(tags));
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_symbol_map_unref(symbols);
    // A flat palette picture: no dithering, and half the search effort is plenty.
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_work_factor(config, 0.2f);
    chafa_->symbols = config;  // canvases of the changed parts are made from it
    return;
  }
  chafa_->canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
}

void GraphicsCells::toRgba(const render::IndexedFrame& frame, const render::RgbPalette& palette) {
  rgba_.resize(frame.pixels.size() * 4);
  for (size_t i = 0; i < frame.pixels.size(); ++i) {
    const uint32_t c = palette[frame.pixels[i]];
    rgba_[i * 4] = uint8_t(c >> 16);
    rgba_[i * 4 + 1] = uint8_t(c >> 8);
    rgba_[i * 4 + 2] = uint8_t(c);
    rgba_[i * 4 + 3] = 0xFF;
  }
}

void GraphicsCells::update(const render::IndexedFrame& frame, const render::RgbPalette& palette,
                           const render::PixelRect& changed, CellGrid& grid) {
  if (changed.empty() || width_ == 0) return;
  makeCanvas(false, 0, 0);
  toRgba(frame, palette);
  // The picture is drawn in fixed tiles of cells, and only the tiles the change falls in are
  // drawn again: a cell then always comes from the same pixels, so an unchanged part of the
  // picture gives the same cells and sends nothing. Cell x shows columns [x*W/w, (x+1)*W/w).
  auto pixelOf = [](int cell, int pixels, int cells) {
    return int(int64_t(cell) * pixels / cells);
  };
  auto cellOf = [](int pixel, int pixels, int cells) {
    return int(int64_t(pixel) * cells / pixels);
  };
  const int firstTileX = cellOf(changed.x0, frame.width, width_) / kTileColumns;
  const int endTileX = cellOf(changed.x1 - 1, frame.width, width_) / kTileColumns + 1;
  const int firstTileY = cellOf(changed.y0, frame.height, height_) / kTileRows;
  const int endTileY = cellOf(changed.y1 - 1, frame.height, height_) / kTileRows + 1;
  const bool indexed = caps_.colours != ColourMode::kTrueColour;
  for (int ty = firstTileY; ty < endTileY; ++ty) {
    for (int tx = firstTileX; tx < endTileX; ++tx) {
      const int cx0 = tx * kTileColumns, cx1 = std::min(width_, cx0 + kTileColumns);
      const int cy0 = ty * kTileRows, cy1 = std::min(height_, cy0 + kTileRows);
      if (cx0 >= cx1 || cy0 >= cy1) continue;
      const int px0 = pixelOf(cx0, frame.width, width_);
      const int px1 = std::max(px0 + 1, pixelOf(cx1, frame.width, width_));
      const int py0 = pixelOf(cy0, frame.height, height_);
      const int py1 = std::max(py0 + 1, pixelOf(cy1, frame.height, height_));
      ChafaCanvas* canvas = tileCanvas(cx1 - cx0, cy1 - cy0);
      chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED,
                                   &rgba_[(size_t(py0) * size_t(frame.width) + size_t(px0)) * 4],
                                   px1 - px0, py1 - py0, frame.width * 4);
      for (int y = 0; y < cy1 - cy0; ++y) {
        for (int x = 0; x < cx1 - cx0; ++x) {
          TerminalCell& cell = grid.at(left_ + cx0 + x, top_ + cy0 + y);
          gint fg = 0, bg = 0;
          if (indexed) {
            chafa_canvas_get_raw_colors_at(canvas, x, y, &fg, &bg);
          } else {
            chafa_canvas_get_colors_at(canvas, x, y, &fg, &bg);
          }
          cell.glyph = chafa_canvas_get_char_at(canvas, x, y);
          cell.foreground = uint32_t(std::max(fg, 0));
          cell.background = uint32_t(std::max(bg, 0));
          if (cell.glyph == U'\u2588') {  // a full block is its colour as a blank
            cell.glyph = U' ';
            cell.background = cell.foreground;
          }
          if (cell.glyph == U' ') cell.foreground = 0;  // of no meaning on a blank
        }
      }
    }
  }
}

ChafaCanvas* GraphicsCells::tileCanvas(int columns, int rows) {
  const int key = columns * 1000 + rows;
  for (auto& [k, canvas] : chafa_->tiles) {
    if (k == key) return canvas;
  }
  chafa_canvas_config_set_geometry(chafa_->symbols, columns, rows);
  ChafaCanvas* canvas = chafa_canvas_new(chafa_->symbols);
  chafa_->tiles.emplace_back(key, canvas);
  return canvas;
}

void GraphicsCells::picture(const render::IndexedFrame& frame, const render::RgbPalette& palette,
                            int cellWidth, int cellHeight, std::string& out) {
  if (width_ == 0) return;
  // The picture at a whole multiple of its own size that fits its cells (as the window's
  // integer look): sharp, and no bigger than it has to be, for a picture is sent whole.
  const int shapeHeight = aspect43_ ? frame.width * 3 / 4 : frame.height;
  const int multiple =
      std::clamp(std::min(width_ * cellWidth / frame.width, height_ * cellHeight / shapeHeight), 1,
                 kMaxPictureMultiple);
  const int pixelsWide = frame.width * multiple, pixelsHigh = shapeHeight * multiple;
  // Sixels come in bands of six rows: below the picture, black rows fill the last band, so
  // that no row is lost and nothing is scaled again.
  const int canvasHigh =
      caps_.pictures == PictureMode::kSixel ? (pixelsHigh + 5) / 6 * 6 : pixelsHigh;
  makeCanvas(true, pixelsWide, canvasHigh);
  // Scaled here by repeating pixels, so that chafa gets the picture at its size and has no
  // in-between colours to invent.
  rgba_.assign(size_t(pixelsWide) * size_t(canvasHigh) * 4, 0);
  for (int y = 0; y < pixelsHigh; ++y) {
    const uint8_t* source = &frame.pixels[size_t(y * frame.height / pixelsHigh) * frame.width];
    uint8_t* line = &rgba_[size_t(y) * size_t(pixelsWide) * 4];
    for (int x = 0; x < pixelsWide; ++x) {
      const uint32_t c = palette[source[x / multiple]];
      line[x * 4] = uint8_t(c >> 16);
      line[x * 4 + 1] = uint8_t(c >> 8);
      line[x * 4 + 2] = uint8_t(c);
      line[x * 4 + 3] = 0xFF;
    }
  }
  const int left = left_ + std::max(0, (width_ - (pixelsWide + cellWidth - 1) / cellWidth) / 2);
  const int top = top_ + std::max(0, (height_ - (pixelsHigh + cellHeight - 1) / cellHeight) / 2);
  chafa_canvas_draw_all_pixels(chafa_->canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(),
                               pixelsWide, canvasHigh, pixelsWide * 4);
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  GString* image = chafa_canvas_print(chafa_->canvas, info);
  chafa_term_info_unref(info);
  out += "\x1b[" + std::to_string(top + 1) + ";" + std::to_string(left + 1) + "H";
  if (caps_.pictures == PictureMode::kKitty) out += "\x1b_Ga=d,d=a\x1b\\";  // the last one goes
  out.append(image->str, image->len);
  g_string_free(image, TRUE);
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
