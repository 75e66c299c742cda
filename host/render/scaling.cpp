#include "host/render/scaling.h"

#include <algorithm>
#include <cstring>

namespace host::render {

PixelRect ScaleLayout::windowRect(const PixelRect& picture) const {
  if (picture.empty()) return {};
  return {columnStart[size_t(picture.x0)], rowStart[size_t(picture.y0)],
          columnStart[size_t(picture.x1)], rowStart[size_t(picture.y1)]};
}

ScaleLayout scaleLayout(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight,
                        bool aspect43) {
  ScaleLayout layout;
  layout.pictureWidth = pictureWidth;
  layout.pictureHeight = pictureHeight;
  // The height one multiple of the width takes (4:3: three quarters of the width).
  auto heightFor = [&](int width) {
    return aspect43 ? width * 3 / 4 : width * pictureHeight / pictureWidth;
  };
  int scale = 1;
  while (pictureWidth * (scale + 1) <= windowWidth &&
         heightFor(pictureWidth * (scale + 1)) <= windowHeight) {
    ++scale;
  }
  layout.width = pictureWidth * scale;
  layout.height = heightFor(layout.width);
  if (layout.width > windowWidth || layout.height > windowHeight) {
    // Too small a window for even one multiple: shrink, keeping the shape.
    const int byHeight =
        aspect43 ? windowHeight * 4 / 3 : windowHeight * pictureWidth / pictureHeight;
    layout.width = std::max(1, std::min(windowWidth, byHeight));
    layout.height = std::max(1, std::min(windowHeight, heightFor(layout.width)));
  }
  layout.x = (windowWidth - layout.width) / 2;
  layout.y = (windowHeight - layout.height) / 2;
  layout.columnStart.resize(size_t(pictureWidth) + 1);
  layout.rowStart.resize(size_t(pictureHeight) + 1);
  for (int c = 0; c <= pictureWidth; ++c) {
    layout.columnStart[size_t(c)] = layout.x + c * layout.width / pictureWidth;
  }
  for (int r = 0; r <= pictureHeight; ++r) {
    layout.rowStart[size_t(r)] = layout.y + r * layout.height / pictureHeight;
  }
  return layout;
}

void scaleInto(const IndexedFrame& frame, const PixelRect& rect, const ScaleLayout& layout,
               const uint32_t* colours, uint8_t* window, int windowPitch) {
  if (rect.empty()) return;
  const int left = layout.columnStart[size_t(rect.x0)];
  const int right = layout.columnStart[size_t(rect.x1)];
  for (int y = rect.y0; y < rect.y1; ++y) {
    const int top = layout.rowStart[size_t(y)];
    const int bottom = layout.rowStart[size_t(y) + 1];
    if (top == bottom) continue;  // a shrunk picture drops this row
    auto* line = reinterpret_cast<uint32_t*>(window + size_t(top) * size_t(windowPitch)) + left;
    const uint8_t* source = &frame.pixels[size_t(y) * frame.width];
    uint32_t* out = line;
    for (int x = rect.x0; x < rect.x1; ++x) {
      const uint32_t colour = colours[source[x]];
      const int span = layout.columnStart[size_t(x) + 1] - layout.columnStart[size_t(x)];
      for (int i = 0; i < span; ++i) *out++ = colour;
    }
    const size_t bytes = size_t(right - left) * sizeof(uint32_t);
    for (int row = top + 1; row < bottom; ++row) {
      std::memcpy(window + size_t(row) * size_t(windowPitch) + size_t(left) * sizeof(uint32_t),
                  line, bytes);
    }
  }
}

}  // namespace host::render
