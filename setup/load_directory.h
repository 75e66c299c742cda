#pragma once
// The directory a program was loaded from, taken from the full DOS path it was run by.
#include <string>

namespace setup {

// "C:\VORNA\SETVORNA.EXE" gives "C:\VORNA", "A:\INSTALL.EXE" gives "A:\": no closing
// backslash except at a root; a path without one gives "".
std::string loadDirectory(const std::string& programPath);

}  // namespace setup
