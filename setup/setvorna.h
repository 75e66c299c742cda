#pragma once
// SETVORNA.EXE: the setup utility. It reads the parameter string from GO.BAT in the current
// directory, shows the banner and lets the user preview, change and save the parameters.
#include "platform/process.h"
#include "setup/setup_program.h"

namespace setup {

platform::ProgramEntry setvornaProgram();

// From GO.BAT to the end of the main loop; returning ends the program.
void setvornaMain(SetupProgram& p);
// The main menu until Esc or "Yes" to "Really quit?".
void mainLoop(SetupProgram& p);

}  // namespace setup
