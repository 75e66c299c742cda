/*
 * Deflates the pixels, turns them into text and appends that as a run of escapes, keeping no state
 * between calls; a failed compression throws before `out` is touched.
 */
#include "host/terminal/kitty_picture.h"

#include <glib.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace host::terminal {
namespace {
// A multiple of 4, so every chunk but the last holds whole base64 groups, as the protocol demands.
constexpr size_t kChunk = 4096;  // of base64; kitty's limit for one escape
}  // namespace

void appendKittyPicture(const uint8_t* rgb, int width, int height, std::optional<int> columns,
                        std::optional<int> rows, std::string& out) {
  const size_t size = size_t(width) * size_t(height) * 3;
  // Flat palette colours: the fastest level packs them nearly as well as the best.
  uLongf packedSize = compressBound(uLong(size));
  // Sized for the worst case; compress2 then lowers packedSize to the bytes really written, which
  // alone are encoded.
  std::vector<Bytef> packed(packedSize);
  if (compress2(packed.data(), &packedSize, rgb, uLong(size), Z_BEST_SPEED) != Z_OK) {
    throw std::runtime_error("cannot compress the kitty picture");
  }
  gchar* text = g_base64_encode(packed.data(), packedSize);
  const std::string_view payload(text);
  std::string keys = "a=T,f=24,o=z,s=" + std::to_string(width) + ",v=" + std::to_string(height) +
                     ",i=1,p=1,q=2,C=1";
  if (columns && rows) keys += ",c=" + std::to_string(*columns) + ",r=" + std::to_string(*rows);
  // A payload of 4100 characters goes as 4096 with m=1, then 4 with m=0; one of exactly 4096 is a
  // single chunk.
  for (size_t at = 0; at < payload.size() || at == 0; at += kChunk) {
    const bool last = at + kChunk >= payload.size();
    out += "\x1b_G";
    if (at == 0) out += keys + ",";
    out += last ? "m=0;" : "m=1;";
    out += payload.substr(at, kChunk);
    out += "\x1b\\";
  }
  g_free(text);
}

}  // namespace host::terminal
