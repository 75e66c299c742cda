#pragma once
// The vornapc command.
#include <ostream>
#include <string>
#include <vector>

namespace host {

// Runs vornapc with `args`, the arguments after the program name, and returns the exit
// status: 0 when the machine was switched off (EXIT, the script's end or quit), 1 when the
// script failed (expect-mode, idle time-out), 2 for a bad option, script or drive, 3 when the
// guest crashed the machine, 4 when a file it was to write could not be written, 128 + n when
// signal n stopped a headless run.
int vornapcMain(const std::vector<std::string>& args);
int vornapcMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace host
