#pragma once
// DOS path strings resolved against the current drive and directory, before any host access.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/names.h"

namespace machine::dos {

constexpr size_t kMaxPathBytes = 128;      // an ASCIIZ path with its NUL
constexpr size_t kMaxDirectoryChars = 63;  // "VORNA\SUB" without drive and leading backslash

struct DosPath {
  uint8_t drive = 0;                // 0 = A:
  std::vector<FcbName> components;  // from the root, "." and ".." applied
  // The path names a directory by its form ("C:", "\", "..", "SUB\"): no final file name.
  bool endsAtDirectory = false;

  // The last component (valid when !endsAtDirectory and components is not empty).
  const FcbName& name() const { return components.back(); }
  std::vector<FcbName> parent() const {
    return {components.begin(), components.end() - (components.empty() ? 0 : 1)};
  }
};

struct PathRequest {
  uint8_t currentDrive = 0;
  uint32_t drivesPresent = 0;  // bit n: drive n exists
  // The current directory of every drive (index 0 = A:), as components.
  const std::array<std::vector<FcbName>, 26>* currentDirectories = nullptr;
  bool pattern = false;          // wildcards allowed in the last component (find first)
  uint16_t badNameError = 0x02;  // error for an invalid last component
};

struct ParsedPath {
  DosPath path;
  uint16_t error = 0;  // 0, or the DOS error code
};

// Parses a path as DOS does: an optional drive ("C:"), '\' or '/' as separators, "." and "..",
// ".." stopping at the root, names cut to 8.3. An unknown drive, an empty or invalid directory
// component, a device name used as a directory, or a directory path longer than 63 characters
// give 3 (path not found); an invalid last component gives `badNameError`.
ParsedPath parsePath(std::string_view text, const PathRequest& request);

// "VORNA\SUB": the components joined by backslashes (no drive, no leading backslash).
std::string joinComponents(const std::vector<FcbName>& components);
// "C:\VORNA\SUB\FILE.TXT".
std::string fullPathText(const DosPath& path);

}  // namespace machine::dos
