#pragma once
// Where the picture goes in a window and how each window pixel is made from it. Three looks:
// sharp (4:3 as a VGA monitor shows 320 x 200 and 720 x 400 alike: whole multiples first, then
// one smooth step to the exact 4:3 size, so that strokes keep even widths), integer (whole
// multiples only, as near 4:3 as they come) and square (one multiple both ways).
#include <cstdint>
#include <vector>

#include "host/render/display_changes.h"
#include "host/render/indexed_frame.h"

namespace host::render {

enum class ScaleLook { kSharp, kInteger, kSquare };

// One direction of the scaling: window pixel o (counted from the picture's first) blends
// picture pixels a[o] and b[o], b with weight w[o] / 256 (0: a alone).
struct ScaleAxis {
  std::vector<uint16_t> a, b;
  std::vector<uint8_t> w;
  // first[c]: the first window pixel that picture pixel c or a later one reaches;
  // end[c]: the first window pixel made only of picture pixels from c on. Both have
  // picture-size + 1 entries.
  std::vector<int> first, end;
};

struct ScaleLayout {
  int pictureWidth = 0, pictureHeight = 0;
  int x = 0, y = 0, width = 0, height = 0;  // the picture's place in the window
  ScaleAxis columns, rows;

  // The window pixels that picture pixels `picture` take part in.
  PixelRect windowRect(const PixelRect& picture) const;
};

// A window smaller than the picture gets it shrunk to fit.
ScaleLayout scaleLayout(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight,
                        ScaleLook look);

// Draws the window pixels that picture pixels `rect` take part in, through `colours`, into a
// 32-bit window buffer (0x00RRGGBB words).
void scaleInto(const IndexedFrame& frame, const PixelRect& rect, const ScaleLayout& layout,
               const uint32_t* colours, uint8_t* window, int windowPitch);

}  // namespace host::render
