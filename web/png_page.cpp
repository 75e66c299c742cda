// PNG pictures in the page: the browser encodes them (no libpng in a page).
#include "host/host_files.h"
#include "host/png.h"
#include "web/page_calls.h"

namespace host {

std::vector<uint8_t> encodePng(const RgbImage& image) {
  return web::encodePng(image.rgb, image.width, image.height);
}

void writePng(const std::filesystem::path& file, const RgbImage& image) {
  writeHostFile(file, encodePng(image));
}

}  // namespace host
