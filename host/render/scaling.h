#pragma once
// Where the picture goes in a window and which window pixels each picture pixel covers:
// the largest whole multiple that fits, optionally stretched to a 4:3 monitor's shape,
// centred on black.
#include <cstdint>
#include <vector>

#include "host/render/display_changes.h"
#include "host/render/indexed_frame.h"

namespace host::render {

struct ScaleLayout {
  int pictureWidth = 0, pictureHeight = 0;
  int x = 0, y = 0, width = 0, height = 0;  // the picture's place in the window
  // Picture column c covers window columns [columnStart[c], columnStart[c + 1]); rows alike.
  std::vector<int> columnStart;
  std::vector<int> rowStart;

  PixelRect windowRect(const PixelRect& picture) const;
};

// 4:3 stretches the picture's height to three quarters of its width (a VGA monitor shows
// 320 x 200 and 720 x 400 alike on a 4:3 tube). A window smaller than the picture gets it
// shrunk to fit.
ScaleLayout scaleLayout(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight,
                        bool aspect43);

// Draws picture pixels `rect` through `colours` into a 32-bit window buffer.
void scaleInto(const IndexedFrame& frame, const PixelRect& rect, const ScaleLayout& layout,
               const uint32_t* colours, uint8_t* window, int windowPitch);

}  // namespace host::render
