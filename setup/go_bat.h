#pragma once
// GO.BAT in the current directory: "VORNA ", the seven parameter characters, CR, LF.
#include "setup/setup_program.h"

namespace setup {

// Offsets 6 to 12 of the GO.BAT buffer hold positions 1 to 7.
constexpr size_t kGoBatParametersAt = 6;
constexpr size_t kGoBatBytes = 15;

// Fills the parameter characters from the first 30 bytes of GO.BAT: non-digits become spaces,
// a speed that is not a digit becomes '6'. Without GO.BAT every character is a space but speed.
void readGoBat(SetupProgram& p);
// Writes the 15 bytes, a speed of '6' as a space; an existing file is replaced.
void writeGoBat(SetupProgram& p);

}  // namespace setup
