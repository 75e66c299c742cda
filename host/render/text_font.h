#pragma once
// The 8 x 16 cp866 character set the VGA shows text with (256 glyphs of 16 rows, top row
// first, bit 7 the leftmost dot).
#include <cstdint>

namespace host::render {

const uint8_t* textFont8x16();

}  // namespace host::render
