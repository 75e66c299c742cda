#pragma once
// One package file from the current directory into the directory named by targetPath.
#include <array>

#include "platform/process.h"

namespace install {

// Drive letter, ":\VORNA", a backslash and an 8.3 name fit with room to spare.
using PathBuffer = std::array<char, 87>;

// Reads the whole source and closes it before the destination is created, so a file copied
// onto itself stays intact. targetPath is as it was afterwards.
void copyFile(platform::Process& p, const char* name, PathBuffer& targetPath);

}  // namespace install
