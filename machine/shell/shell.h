#pragma once
// The command interpreter: the built-in program "COMMAND" that DOS loads at boot.
#include <string>

#include "machine/programs.h"

namespace machine::shell {

// Runs `bootCommand` at boot, or C:\AUTOEXEC.BAT when there is none, then prompts for ever.
ProgramInfo commandInterpreter(std::string bootCommand);

}  // namespace machine::shell
