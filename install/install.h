#pragma once
// INSTALL.EXE: copies the package into \VORNA on a drive the user picks, offers the start line
// in C:\AUTOEXEC.BAT and a reboot, and leaves the user in the new directory.
#include "platform/process.h"

namespace install {

platform::ProgramEntry installProgram();

}  // namespace install
