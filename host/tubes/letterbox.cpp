/*
 * Computes the largest 4:3 rectangle that fits a window, centres it and tabulates where the
 * picture's columns and rows start in it.
 */
#include "host/tubes/letterbox.h"

#include <algorithm>

namespace host::tubes {

render::ScaleLayout letterboxLayout(int windowWidth, int windowHeight, int pictureWidth,
                                    int pictureHeight) {
  render::ScaleLayout layout;
  layout.pictureWidth = pictureWidth;
  layout.pictureHeight = pictureHeight;
  // A 1920x1080 window gives width 1440 and height 1080, so x is 240 and y is 0.
  layout.width = std::max(1, std::min(windowWidth, windowHeight * 4 / 3));
  layout.height = std::max(1, std::min(windowHeight, layout.width * 3 / 4));
  layout.x = std::max(0, (windowWidth - layout.width) / 2);
  layout.y = std::max(0, (windowHeight - layout.height) / 2);
  layout.columnStart.resize(size_t(pictureWidth) + 1);
  layout.rowStart.resize(size_t(pictureHeight) + 1);
  // Working each edge out from c keeps rounding from adding up; the extra last entry is the right
  // edge.
  for (int c = 0; c <= pictureWidth; ++c) {
    layout.columnStart[size_t(c)] = layout.x + c * layout.width / pictureWidth;
  }
  for (int r = 0; r <= pictureHeight; ++r) {
    layout.rowStart[size_t(r)] = layout.y + r * layout.height / pictureHeight;
  }
  return layout;
}

}  // namespace host::tubes
