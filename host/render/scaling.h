#pragma once
// Where the picture goes in a window and how each window pixel is made from it. Three looks:
// sharp (4:3 as a VGA monitor shows 320 x 200 and 720 x 400 alike: whole multiples first, then
// one smooth step to the exact 4:3 size, so that strokes keep even widths), integer (whole
// multiples only, as near 4:3 as they come) and square (one multiple both ways).
#include <cstdint>
#include <span>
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
  // Window pixels side by side made alike (a whole multiple's repeats): their colour is worked
  // out once. runOf[o]: the run window pixel o is in.
  struct Run {
    int start = 0, count = 0;
    uint16_t a = 0, b = 0;
    uint8_t w = 0;
  };
  std::vector<Run> runs;
  std::vector<int> runOf;
  // k when window pixel o is picture pixel o / k unblended (a whole multiple and nothing
  // more, as 320 columns in 1280), else 0: such rows are drawn a picture pixel at a time.
  int multiple = 0;
  // plain[c]: the first window pixel that is picture pixel c alone, unblended, or -1; blends:
  // whether any window pixel is blended.
  std::vector<int> plain;
  bool blends = false;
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

// Where scaled pixels go: a 32-bit window buffer (0x00RRGGBB words), and bits set in every
// pixel drawn (an alpha the smooth step's blends would lose).
struct WindowPixels {
  uint8_t* pixels = nullptr;
  int pitch = 0;
  uint32_t setBits = 0;
};

// Draws the window pixels that the changed picture pixels `rows` take part in (one span a
// picture row, frame height entries), through `colours`, and appends the window rectangles
// drawn to `drawn`, top to bottom, none overlapping.
void scaleRows(const IndexedFrame& frame, std::span<const RowSpan> rows, const ScaleLayout& layout,
               const uint32_t* colours, const WindowPixels& window, std::vector<PixelRect>& drawn);

// Joins rectangles next to each other down the window (as scaleRows gives them) where the
// rectangle around them has no more than a quarter more pixels than they have: fewer, larger
// pieces for a display that pays for each one it is sent.
void joinRects(std::vector<PixelRect>& rects);

// Draws the window pixels that picture pixels `rect` take part in (layout.windowRect(rect)).
void scaleInto(const IndexedFrame& frame, const PixelRect& rect, const ScaleLayout& layout,
               const uint32_t* colours, const WindowPixels& window);

}  // namespace host::render
