/*
 * Turns RGB pictures into PNG bytes and back through libpng's simplified in-memory API, with a
 * local png_image holding the state of each call. Encoding failures throw, while bytes that cannot
 * be decoded give nothing.
 */
#include "host/png.h"

#include <png.h>

#include <stdexcept>

#include "host/host_files.h"

namespace host {

std::vector<uint8_t> encodePng(const RgbImage& image) {
  // libpng gets only a pointer to the pixels, so their number must match the size beforehand: 320
  // x 200 needs exactly 192000 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != size_t(image.width) * size_t(image.height) * 3) {
    throw std::runtime_error("a picture of " + std::to_string(image.width) + " x " +
                             std::to_string(image.height) + " pixels with " +
                             std::to_string(image.rgb.size()) + " bytes");
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGB;
  // The simplified API writes without longjmp reaching C++ frames; first it measures.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgb.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("PNG: ") + png.message);
  }
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.rgb.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("PNG: ") + png.message);
  }
  out.resize(size);
  return out;
}

std::optional<RgbImage> decodePng(std::span<const uint8_t> file) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) return std::nullopt;
  // Set after the header is read, because that call stores the file's own format here;
  // PNG_IMAGE_SIZE then counts 3 bytes a pixel.
  png.format = PNG_FORMAT_RGB;
  RgbImage image;
  image.width = int(png.width);
  image.height = int(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

// Encoding finishes before the file is touched, so a refused picture leaves it as it was.
void writePng(const std::filesystem::path& file, const RgbImage& image) {
  writeHostFile(file, encodePng(image));
}

}  // namespace host
