#pragma once
// What the terminal can show, from its environment (COLORTERM, TERM and libchafa's table of
// terminals): how many colours, and whether it takes pictures (sixel, kitty) or only text.
// An xterm-like terminal that does not say how many colours it has gets 256; 16 only go to
// those known to have no more.
#include <string>
#include <vector>

namespace host::terminal {

enum class ColourMode { kTrueColour, k256, k16 };
enum class PictureMode { kSymbols, kSixel, kKitty };

struct TerminalCaps {
  ColourMode colours = ColourMode::kTrueColour;
  PictureMode pictures = PictureMode::kSymbols;
  bool sextants = true;  // its font has the 2 x 3 block mosaics (not the Linux console's)
};

// `environment` as NAME=VALUE entries (environ).
TerminalCaps detectTerminalCaps(const std::vector<std::string>& environment);
TerminalCaps detectTerminalCaps();

// The palette index nearest to `rgb` (0xRRGGBB): of xterm's 256 (16 plain colours, the
// 6 x 6 x 6 cube, 24 greys), or of the 16 ANSI colours.
int nearest256(uint32_t rgb);
int nearest16(uint32_t rgb);
// Colour `index` of xterm's 256 as 0xRRGGBB (the plain 16 as xterm has them).
uint32_t xtermColour(int index);

}  // namespace host::terminal
