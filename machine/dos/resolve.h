#pragma once
// A DOS path taken down to the host: its drive, the host directory that holds its last
// component and the entry there, if any.
#include <optional>
#include <string_view>

#include "machine/dos/core.h"

namespace machine::dos {

struct Resolved {
  uint16_t error = 0;
  DosPath path;
  DriveState* drive = nullptr;
  HostLocation parent;             // host directory of the last component
  std::optional<HostEntry> entry;  // the last component, when it exists
  bool device = false;             // the last component is a device name
  bool console = false;            // ... and that device is CON
};

// For operations on one file or directory named by its last component. A path that ends at a
// directory by its form ("C:\", "..") gives `badNameError`; a missing directory on the way
// gives 3.
Resolved resolveEntry(DosCore& core, std::string_view text, uint16_t badNameError,
                      bool pattern = false);

// For operations on a directory given as a whole path ("..", "C:\VORNA", "SUB\").
struct ResolvedDirectory {
  uint16_t error = 0;
  DosPath path;
  DriveState* drive = nullptr;
  HostLocation location;
};
ResolvedDirectory resolveDirectoryPath(DosCore& core, std::string_view text);

}  // namespace machine::dos
