#pragma once
// PNG files of RGB pictures: through libpng natively (host/png/), through the browser in the
// page (web/png_page.cpp).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace host {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // row by row, 3 bytes a pixel
};

// Throws std::runtime_error when the encoder refuses.
std::vector<uint8_t> encodePng(const RgbImage& image);
// Nothing when the bytes are not a PNG it can read.
std::optional<RgbImage> decodePng(std::span<const uint8_t> file);
// Throws std::runtime_error naming the file when it cannot be written.
void writePng(const std::filesystem::path& file, const RgbImage& image);

}  // namespace host
