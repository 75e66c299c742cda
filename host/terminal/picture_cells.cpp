#include "host/terminal/picture_cells.h"

#include <chafa.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "host/cp866.h"
#include "host/render/text_render.h"
#include "host/terminal/kitty_picture.h"

namespace host::terminal {
namespace {
// A picture is sent whole for every change: three times 320 x 200 is about 120 KB of sixels.
constexpr int kMaxPictureMultiple = 3;
}  // namespace

struct GraphicsCells::Chafa {
  ChafaCanvas* canvas = nullptr;  // the whole picture
  int cellWidth = 0, cellHeight = 0;
  ~Chafa() {
    if (canvas != nullptr) chafa_canvas_unref(canvas);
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
  memo_.clear();
  made_.clear();
  paletteKnown_ = false;
}

void GraphicsCells::layout(TerminalSize size, int width, int height, bool aspect43, CellGrid& grid,
                           int originX, int originY) {
  partWidth_ = width;
  partHeight_ = height;
  originX_ = originX;
  originY_ = originY;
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
  memo_.clear();
  made_.clear();  // the next update makes every cell
  // The symbols are fitted on 2 x 6 places, which halves, quadrants and sextants all line up
  // with; each pixel counts by how much of each place it covers, so that the fit is exact
  // wherever the pixels line up with the symbols' parts (the 1 x 2 pixels of a quadrant in a
  // 2 x 4 cell) and weighs each pixel by its share elsewhere.
  covers_.clear();
  symbols_ = alignedSymbols(kGridWide, kGridHigh, caps_.sextants);
  partsOf_.clear();
  for (const BlockSymbol& symbol : symbols_.symbols)
    partsOf_.emplace_back(symbol.glyph, symbol.parts);
  std::sort(partsOf_.begin(), partsOf_.end());
}

const std::vector<Cover>& GraphicsCells::coverFor(int width, int height) {
  for (const auto& [size, cover] : covers_) {
    if (size == TerminalSize{width, height}) return cover;
  }
  covers_.emplace_back(TerminalSize{width, height},
                       coverOf(width, height, kGridWide, kGridHigh, symbols_));
  return covers_.back().second;
}

void GraphicsCells::makeCanvas(int pixelsWide, int pixelsHigh) {
  if (chafa_->canvas != nullptr && chafa_->cellWidth == pixelsWide &&
      chafa_->cellHeight == pixelsHigh) {
    return;
  }
  chafa_ = std::make_unique<Chafa>();
  chafa_->cellWidth = pixelsWide;
  chafa_->cellHeight = pixelsHigh;
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  // A picture of exactly that many pixels: "cells" of one pixel each.
  chafa_canvas_config_set_geometry(config, pixelsWide, pixelsHigh);
  chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
  chafa_canvas_config_set_cell_geometry(config, 1, 1);
  chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  // The screen has 256 colours at most and no gradients to smooth: dithering would only
  // add noise, and bytes.
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  chafa_->canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
}

bool GraphicsCells::usePalette(const render::RgbPalette& palette) {
  if (paletteKnown_ && palette == palette_) return false;
  palette_ = palette;
  paletteKnown_ = true;
  memo_.clear();
  for (size_t i = 0; i < palette.size(); ++i) {
    switch (caps_.colours) {
      case ColourMode::kTrueColour:
        cellColours_[i] = shownColours_[i] = palette[i];
        break;
      case ColourMode::k256:
        cellColours_[i] = uint32_t(nearest256(palette[i]));
        shownColours_[i] = xtermColour(int(cellColours_[i]));
        break;
      case ColourMode::k16:
        cellColours_[i] = uint32_t(nearest16(palette[i]));
        shownColours_[i] = xtermColour(int(cellColours_[i]));
        break;
    }
  }
  return true;
}

void GraphicsCells::update(const render::IndexedFrame& frame, const render::RgbPalette& palette,
                           std::span<const render::RowSpan> rows, CellGrid& grid) {
  changedCells_.assign(size_t(grid.rows), render::RowSpan{});
  if (width_ == 0) return;
  // New colours change cells whose pixels did not: all are made again.
  const bool whole = usePalette(palette) || rows.empty() || made_.size() != frame.pixels.size();
  if (whole) made_.assign(frame.pixels.size(), 0);
  // Cell x shows columns [x*W/w, (x+1)*W/w), so a cell always comes from the same pixels and
  // an unchanged part of the picture gives the same cells.
  auto pixelOf = [](int cell, int pixels, int cells) {
    return int(int64_t(cell) * pixels / cells);
  };
  // The cell whose columns hold `pixel`: the last x with x*W/w <= pixel.
  auto cellOf = [](int pixel, int pixels, int cells) {
    return int((int64_t(pixel + 1) * cells - 1) / pixels);
  };
  constexpr size_t kMemoLimit = 1 << 16;  // cells; a new scene's colours start it afresh
  if (memo_.size() > kMemoLimit) memo_.clear();
  for (int cy = 0; cy < height_; ++cy) {
    const int py0 = pixelOf(cy, partHeight_, height_);
    const int py1 = std::max(py0 + 1, pixelOf(cy + 1, partHeight_, height_));
    render::RowSpan changed;
    if (whole) {
      changed = {0, partWidth_};
    } else {
      for (int y = originY_ + py0; y < originY_ + py1; ++y) {
        const render::RowSpan span = rows[size_t(y)];
        changed.include(std::max(span.x0 - originX_, 0), std::min(span.x1 - originX_, partWidth_));
      }
    }
    if (changed.empty()) continue;
    const int cx1 = cellOf(changed.x1 - 1, partWidth_, width_) + 1;
    for (int cx = cellOf(changed.x0, partWidth_, width_); cx < cx1; ++cx) {
      const int px0 = pixelOf(cx, partWidth_, width_);
      const int w = std::max(px0 + 1, pixelOf(cx + 1, partWidth_, width_)) - px0;
      const int h = py1 - py0;
      // The pixels the cell was made from last time, kept so that a cell whose own pixels
      // are as they were (a change elsewhere in its rows) costs a comparison alone.
      const size_t first = size_t(originY_ + py0) * frame.width + size_t(originX_ + px0);
      bool same = !whole;
      for (int y = 0; same && y < h; ++y) {
        const size_t at = first + size_t(y) * frame.width;
        same = std::memcmp(&made_[at], &frame.pixels[at], size_t(w)) == 0;
      }
      if (same) continue;
      // The key: the block's size, then its pixels row by row.
      key_.assign({char(w), char(h)});
      for (int y = 0; y < h; ++y) {
        const size_t at = first + size_t(y) * frame.width;
        std::memcpy(&made_[at], &frame.pixels[at], size_t(w));
        key_.append(reinterpret_cast<const char*>(&frame.pixels[at]), size_t(w));
      }
      const auto* block = reinterpret_cast<const uint8_t*>(key_.data() + 2);
      auto known = memo_.find(key_);
      if (known == memo_.end()) {
        const FittedCell fit = fitCell(block, coverFor(w, h), symbols_, shownColours_);
        TerminalCell look{fit.glyph, cellColours_[fit.foreground], cellColours_[fit.background]};
        if (look.glyph == U' ' || look.foreground == look.background) {
          look = {U' ', 0, look.background};  // the foreground means nothing on a blank
        }
        known = memo_.emplace(key_, Fitted{look, fit.error}).first;
      }
      const auto& [look, error] = known->second;
      TerminalCell& cell = grid.at(left_ + cx, top_ + cy);
      if (cell == look) continue;
      if (steady_ && !whole) {
        // A quarter more error than the best, or less: the difference hardly shows.
        const int64_t kept = errorOf(cell, block, w, h);
        if (kept >= 0 && kept <= error + error / 4) continue;
      }
      cell = look;
      changedCells_[size_t(top_ + cy)].include(left_ + cx, left_ + cx + 1);
    }
  }
}

int64_t GraphicsCells::errorOf(const TerminalCell& look, const uint8_t* pixels, int width,
                               int height) {
  uint64_t parts = 0;
  if (look.glyph != U' ') {
    const auto symbol =
        std::lower_bound(partsOf_.begin(), partsOf_.end(), std::pair{look.glyph, uint64_t{0}});
    if (symbol == partsOf_.end() || symbol->first != look.glyph) return -1;
    parts = symbol->second;
  }
  auto shown = [&](uint32_t colour) {
    return caps_.colours == ColourMode::kTrueColour ? colour : xtermColour(int(colour));
  };
  return lookError(pixels, coverFor(width, height), parts, shown(look.foreground),
                   shown(look.background), shownColours_);
}

void GraphicsCells::picture(const render::IndexedFrame& frame, const render::RgbPalette& palette,
                            std::optional<TerminalSize> cellPixels, std::string& out) {
  // Unknown, a cell is taken for 10 x 20 pixels.
  const bool cellSizeKnown = cellPixels.has_value();
  const int cellWidth = cellPixels ? cellPixels->columns : 10;
  const int cellHeight = cellPixels ? cellPixels->rows : 20;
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
  const int left = left_ + std::max(0, (width_ - (pixelsWide + cellWidth - 1) / cellWidth) / 2);
  const int top = top_ + std::max(0, (height_ - (pixelsHigh + cellHeight - 1) / cellHeight) / 2);
  out += "\x1b[" + std::to_string(top + 1) + ";" + std::to_string(left + 1) + "H";
  // Scaled here by repeating pixels, so that the terminal (or chafa) gets the picture at its
  // size and has no in-between colours to invent.
  const int channels = caps_.pictures == PictureMode::kKitty ? 3 : 4;
  rgba_.assign(size_t(pixelsWide) * size_t(canvasHigh) * size_t(channels), 0);
  for (int y = 0; y < pixelsHigh; ++y) {
    const uint8_t* source = &frame.pixels[size_t(y * frame.height / pixelsHigh) * frame.width];
    uint8_t* line = &rgba_[size_t(y) * size_t(pixelsWide) * size_t(channels)];
    for (int x = 0; x < pixelsWide; ++x, line += channels) {
      const uint32_t c = palette[source[x / multiple]];
      line[0] = render::redOf(c);
      line[1] = render::greenOf(c);
      line[2] = render::blueOf(c);
      if (channels == 4) line[3] = 0xFF;
    }
  }
  if (caps_.pictures == PictureMode::kKitty) {
    // Drawn at its own size where the cell size is known, so kitty scales nothing.
    appendKittyPicture(rgba_.data(), pixelsWide, pixelsHigh,
                       cellSizeKnown ? std::nullopt : std::optional(width_),
                       cellSizeKnown ? std::nullopt : std::optional(height_), out);
    return;
  }
  makeCanvas(pixelsWide, canvasHigh);
  chafa_canvas_draw_all_pixels(chafa_->canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(),
                               pixelsWide, canvasHigh, pixelsWide * 4);
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  GString* image = chafa_canvas_print(chafa_->canvas, info);
  chafa_term_info_unref(info);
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
