#pragma once
// Reads a GIF back as the pictures a viewer shows, frame by frame, for the tests.
#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test_gif {

struct ShownFrame {
  std::vector<uint8_t> indices;  // the whole screen after this frame, as colour indices
  std::vector<uint8_t> rgb;      // the same through each pixel's colour map
  int delayCs = 0;
  int left = 0, top = 0, width = 0, height = 0;
  bool localColours = false;
  std::vector<uint8_t> colours;  // the colour map this frame was drawn with (256 x r, g, b)
};

struct ReadGif {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<uint8_t> globalColours;  // 256 x r, g, b
  std::vector<ShownFrame> frames;
  int totalCs() const {
    int t = 0;
    for (const ShownFrame& f : frames) t += f.delayCs;
    return t;
  }
};

inline ReadGif readGif(const std::string& path) {
  ReadGif out;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return out;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return out;
  }
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  auto colours = [](const ColorMapObject* map) {
    std::vector<uint8_t> c(768, 0);
    for (int i = 0; map != nullptr && i < map->ColorCount && i < 256; ++i) {
      c[size_t(i) * 3] = map->Colors[i].Red;
      c[size_t(i) * 3 + 1] = map->Colors[i].Green;
      c[size_t(i) * 3 + 2] = map->Colors[i].Blue;
    }
    return c;
  };
  out.globalColours = colours(gif->SColorMap);
  std::vector<uint8_t> indices(size_t(out.width) * size_t(out.height), 0);
  std::vector<uint8_t> rgb(indices.size() * 3, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    const std::vector<uint8_t> map = colours(d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap);
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const size_t at = size_t(d.Top + y) * size_t(out.width) + size_t(d.Left + x);
        const uint8_t index = image.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)];
        indices[at] = index;
        for (int k = 0; k < 3; ++k) rgb[at * 3 + size_t(k)] = map[size_t(index) * 3 + size_t(k)];
      }
    }
    ShownFrame f;
    f.indices = indices;
    f.rgb = rgb;
    GraphicsControlBlock control{};
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) f.delayCs = control.DelayTime;
    f.left = d.Left;
    f.top = d.Top;
    f.width = d.Width;
    f.height = d.Height;
    f.localColours = d.ColorMap != nullptr;
    f.colours = map;
    out.frames.push_back(std::move(f));
  }
  DGifCloseFile(gif, &error);
  out.ok = true;
  return out;
}

}  // namespace test_gif
