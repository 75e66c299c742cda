#pragma once
// DEMO.EXE: three scenes of the animation, then a notice that it is not the screen saver.
#include "figures/settings.h"
#include "platform/process.h"

namespace demo {

platform::ProgramEntry demoProgram();

// The settings in the command tail: characters 3 to 8 are positions 2 to 7 of the parameter
// string (character 2, the delay, is not used); characters beyond the tail are absent.
figures::Settings settingsFromCommandTail(const platform::Process& p);

}  // namespace demo
