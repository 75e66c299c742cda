#include "host/render/text_font.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "host/cp866.h"

namespace host {
// Generated at build time from the console fonts (see host/CMakeLists.txt).
extern const uint8_t kTextFont8x16[4096];
extern const size_t kVgaFont8x16Count;
extern const char32_t kVgaFont8x16Codes[];
extern const uint8_t kVgaFont8x16Glyphs[];
}  // namespace host

namespace host::render {
namespace {
// Each cp866 byte with the VGA font's glyph of the character it shows, else the cp866
// console font's own.
std::array<uint8_t, 4096> buildFont() {
  std::array<uint8_t, 4096> font{};
  std::memcpy(font.data(), kTextFont8x16, font.size());
  const char32_t* codes = kVgaFont8x16Codes;
  const char32_t* end = codes + kVgaFont8x16Count;
  for (int c = 1; c < 256; ++c) {
    const char32_t u = cp866ToUnicode(uint8_t(c));
    const char32_t* at = std::lower_bound(codes, end, u);
    if (at == end || *at != u) continue;
    std::memcpy(&font[size_t(c) * 16], &kVgaFont8x16Glyphs[size_t(at - codes) * 16], 16);
  }
  return font;
}
}  // namespace

const uint8_t* textFont8x16() {
  static const std::array<uint8_t, 4096> font = buildFont();
  return font.data();
}

}  // namespace host::render
