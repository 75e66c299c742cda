#pragma once
// The VORNA package's programs, compiled into vornapc and named by the image files on A:.
#include <vector>

#include "machine/programs.h"

namespace package {

std::vector<machine::ProgramInfo> packagePrograms();
void registerPackage(machine::ProgramRegistry& registry);

}  // namespace package
