#pragma once
// The command interpreter: the built-in program "COMMAND" that DOS loads at boot.
#include <string>

#include "machine/dos/dos.h"
#include "machine/programs.h"

namespace machine::shell {

// Runs `bootCommand` at boot, or C:\AUTOEXEC.BAT when there is none, then prompts for ever.
// MEM reads the memory map of `dos`, which must outlive the program.
ProgramInfo commandInterpreter(const Dos& dos, std::string bootCommand);

}  // namespace machine::shell
