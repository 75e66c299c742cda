#pragma once
// The parameters menu: speed, size range, diameters, number, background and clear screen,
// each shown with its value and changed through a small list. Nothing is written to disk.
#include "setup/setup_program.h"

namespace setup {

// Returns on "EXIT" (the selection then goes back to "Load defaults") or Esc (it stays).
void parametersMenu(SetupProgram& p);

}  // namespace setup
