#pragma once
// VORNA.EXE, the resident screen saver.
#include "platform/process.h"

namespace saver {

platform::ProgramEntry vornaProgram();

}  // namespace saver
