#pragma once
// The BIOS's parts, each placing its handlers and setting its vectors; installBios calls them.
#include "machine/bios/board.h"

namespace machine {

void installBiosTimer(bios::Board& m);
void installBiosKeyboard(bios::Board& m);
void installBiosVideo(bios::Board& m);

}  // namespace machine
