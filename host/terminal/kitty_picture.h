#pragma once
// A picture in kitty's graphics protocol: 24-bit pixels compressed with zlib (o=z), in base64
// chunks of 4096 bytes, as image 1 in placement 1 so that each picture replaces the last,
// with the cursor left where it is and kitty's replies turned off (they would arrive as
// keys).
#include <cstdint>
#include <optional>
#include <string>

#include "host/terminal/cell_grid.h"

namespace host::terminal {

// Appends the picture of `width` x `height` packed RGB pixels at the cursor: at its own size
// in pixels, or stretched over `columns` x `rows` cells when they are given (when the
// terminal's cell size is unknown).
void appendKittyPicture(const uint8_t* rgb, int width, int height, std::optional<int> columns,
                        std::optional<int> rows, std::string& out);

}  // namespace host::terminal
