#include "host/render/text_font.h"

namespace host {
// Generated at build time from the console font (see host/CMakeLists.txt).
extern const uint8_t kTextFont8x16[4096];
}  // namespace host

namespace host::render {

const uint8_t* textFont8x16() {
  return host::kTextFont8x16;
}

}  // namespace host::render
