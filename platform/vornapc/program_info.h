#pragma once
// A package program as vornapc's program registry knows it.
#include "machine/machine.h"
#include "machine/programs.h"
#include "platform/process.h"

namespace platform {

inline Launch launchOf(const machine::ProgramLaunch& launch) {
  return {Target{launch.machine}, launch.psp, launch.endSegment, launch.path,
          uint16_t(launch.psp + 0x10)};
}

inline machine::ProgramInfo programInfo(const ProgramEntry& entry) {
  return {std::string(entry.name), entry.imageParagraphs,
          [main = entry.main](machine::ProgramLaunch& launch) { main(launchOf(launch)); }};
}

}  // namespace platform
