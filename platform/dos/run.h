#pragma once
// A package program started on a real PC: the runtime's start-up hands dosMain the PSP; the
// program's static data goes to the paragraphs after the executable's data group, its
// allocation area follows, and its main runs as in vornapc.
#include <cstdint>

#include "platform/launch_path.h"
#include "platform/process.h"

extern "C" char __stack_top[];  // the linker's end of the data group (its stack's top)

namespace platform {

inline int runOnDos(const ProgramEntry& entry, uint16_t psp) {
  const uint16_t dataGroup = dos_detail::dataGroup();
  const auto groupBytes = uint32_t(reinterpret_cast<uintptr_t>(__stack_top));
  const auto staticSegment = uint16_t(dataGroup + (groupBytes + 15) / 16);
  // The setup and the installer look for the package beside themselves; main reads the path
  // here while it runs.
  char path[kLaunchPathLimit + 1];
  const Target target{};
  const Launch launch{target, psp, uint16_t(staticSegment + entry.imageParagraphs),
                      launchPath(target, psp, path), staticSegment};
  entry.main(launch);
  return 0;
}

}  // namespace platform

// The executable's entry: `VPC_DOS_PROGRAM(demo::demoProgram)`.
#define VPC_DOS_PROGRAM(entry)               \
  extern "C" int dosMain(uint16_t psp) {     \
    return platform::runOnDos(entry(), psp); \
  }
