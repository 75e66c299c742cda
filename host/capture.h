#pragma once
// What a script's snap, text and dump commands write: the display and the video state.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/png.h"
#include "machine/machine.h"

namespace host {

// "VPCDUMP1"; video mode, active page, cursor row, cursor column (a byte each); A000:0000
// 64,000 bytes; the DAC 768 bytes (6-bit r, g, b); B800:0000 4,000 bytes.
constexpr size_t kDumpSize = 8 + 4 + 64000 + 768 + 4000;
std::vector<uint8_t> dumpVideoState(const machine::Machine& m);

// The text page as 25 lines of UTF-8 (cp866 decoded), each ended by LF, trailing blanks cut.
// In a text mode it is the active page of that mode's buffer (B000h for mode 7); in mode 13h
// the B800:0000 page as it is, since a program may have left text there for later.
std::string textPage(const machine::Machine& m);

// What the display shows now, through the DAC: 320 x 200 in mode 13h, 720 x 400 in text modes.
RgbImage displayPicture(const machine::Machine& m);

}  // namespace host
