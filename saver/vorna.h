#pragma once
// VORNA.EXE, the resident screen saver.
#include "machine/programs.h"

namespace saver {

machine::ProgramInfo vornaProgram();

}  // namespace saver
