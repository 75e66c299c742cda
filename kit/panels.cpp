// Panels: frame, reveal and shadow.
#include "kit/panels.h"

#include "data/frame_tile.h"
#include "kit/arith.h"
#include "kit/surface.h"
#include "platform/cost.h"
#include "platform/services.h"

namespace kit {

namespace {

FarPtr frameTileOf(Program& p) {
  if (p.placed.frameTile == FarPtr{})
    p.placed.frameTile = platform::placeConstant(p, data::frameTile);
  return p.placed.frameTile;
}

// Copies rows x cols of the image from (fromRow, fromCol) to the Screen at (row, col). Both
// sides are clipped: a part of the image that would land off the Screen is dropped rather than
// wrapping into other rows, and nothing is read outside the image. Mode 0 keeps the Screen
// where the image is 0; any other mode copies every pixel. The cost is that of the whole
// rectangle asked for.
void copyToScreen(Process& p, FarPtr image, int16_t fromRow, int16_t fromCol, int16_t rows,
                  int16_t cols, int16_t row, int16_t col, int16_t mode) {
  // A view cut at the image's top or left edge starts that much further down or right.
  const int32_t cutRows = fromRow < 0 ? -fromRow : 0, cutCols = fromCol < 0 ? -fromCol : 0;
  copySurface(surfaceOf(p, image).view(fromRow, fromCol, rows, cols), surfaceOf(p, kScreen),
              row + cutRows, col + cutCols, mode == transparent ? transparent : opaque);
  p.pc.spend(platform::cost::drawing(rows > 0 && cols > 0 ? uint64_t(rows) * uint64_t(cols) : 0));
}

}  // namespace

void darkenPixel(Process& p, FarPtr target, int16_t row, int16_t col) {
  const int16_t v = getPixel(p, target, row, col);
  if (v < 8 || v > 247) return;
  // Two shades darker, but never out of the pixel's own ramp of eight.
  const int16_t darker = v % 8 > 2 ? int16_t(v - 2) : int16_t((v / 8) * 8);
  putPixel(p, darker, target, row, col);
}

void revealImage(Process& p, FarPtr image, int16_t row, int16_t col, int16_t mode) {
  const auto H = int16_t(imageRows(p, image));
  const auto W = int16_t(imageCols(p, image));
  int16_t h = int16_t(H % 2 + 2), w = int16_t(W % 2 + 2);
  int16_t top = int16_t((H - h) / 2), left = int16_t((W - w) / 2);
  const int16_t steps = maxOf(top, left);
  if (steps <= 0) {
    // Below 4 x 4 there is nothing to grow: the whole image appears at once, without a pause.
    copyToScreen(p, image, 0, 0, H, W, row, col, mode);
    return;
  }
  copyToScreen(p, image, top, left, h, w, int16_t(row + top), int16_t(col + left), mode);
  const auto pause = uint16_t(kRevealMs / uint16_t(steps));
  for (int16_t n = steps; n >= 1; --n) {
    const int16_t nh = int16_t((H - h) / n + h), nw = int16_t((W - w) / n + w);
    const int16_t ntop = int16_t((H - nh) / 2), nleft = int16_t((W - nw) / 2);
    if (nh != h) {
      copyToScreen(p, image, ntop, left, 1, w, int16_t(row + ntop), int16_t(col + left), mode);
      const int16_t bottom = int16_t(ntop + nh - 1);
      copyToScreen(p, image, bottom, left, 1, w, int16_t(row + bottom), int16_t(col + left), mode);
    }
    if (nw != w) {
      copyToScreen(p, image, ntop, nleft, nh, 1, int16_t(row + ntop), int16_t(col + nleft), mode);
      const int16_t right = int16_t(nleft + nw - 1);
      copyToScreen(p, image, ntop, right, nh, 1, int16_t(row + ntop), int16_t(col + right), mode);
    }
    h = nh;
    w = nw;
    top = ntop;
    left = nleft;
    platform::delayMs(p, pause);
  }
}

void openPanel(Program& p, int16_t rows, int16_t cols, int16_t row, int16_t col) {
  const FarPtr tile = frameTileOf(p);
  const FarPtr panel = allocImage(p, rows, cols);
  fillImage(p, panel, kPanelColour);
  const auto th = int16_t(imageRows(p, tile) / 2), tw = int16_t(imageCols(p, tile) / 2);
  const FarPtr piece = allocImage(p, th, tw);
  // Each piece is centred on the panel's edge: its outer half is clipped away, leaving a
  // border of half a piece inside the panel. Later pieces overwrite earlier ones.
  const auto inner = int16_t(-(tw / 2)), rightEdge = int16_t(cols - tw / 2);
  const auto upper = int16_t(-(th / 2)), bottomEdge = int16_t(rows - th / 2);
  copyImage(p, tile, piece, 0, int16_t(-tw), opaque);  // horizontal stripes: the sides
  for (int16_t r = 0; r < rows; r = int16_t(r + th)) {
    copyImage(p, piece, panel, r, inner, transparent);
    copyImage(p, piece, panel, r, rightEdge, transparent);
  }
  copyImage(p, tile, piece, int16_t(-th), 0, opaque);  // vertical stripes: top and bottom
  for (int16_t c = 0; c < cols; c = int16_t(c + tw)) {
    copyImage(p, piece, panel, upper, c, transparent);
    copyImage(p, piece, panel, bottomEdge, c, transparent);
  }
  copyImage(p, tile, piece, 0, 0, opaque);  // the corner
  copyImage(p, piece, panel, upper, inner, transparent);
  copyImage(p, piece, panel, upper, rightEdge, transparent);
  copyImage(p, piece, panel, bottomEdge, inner, transparent);
  copyImage(p, piece, panel, bottomEdge, rightEdge, transparent);
  revealImage(p, panel, row, col, opaque);
  releaseImagesFrom(p, panel);
  // The shadow: a band along the right and bottom sides, shifted diagonally, each of its
  // pixels darkened once.
  for (int16_t k = 1; k <= kShadowDepth; ++k) {
    for (int16_t i = 0; i < rows; ++i) {
      darkenPixel(p, kScreen, int16_t(row + i + k), int16_t(col + cols - 1 + k));
    }
    for (int16_t j = 0; j <= cols - 2; ++j) {
      darkenPixel(p, kScreen, int16_t(row + rows - 1 + k), int16_t(col + j + k));
    }
  }
}

}  // namespace kit
