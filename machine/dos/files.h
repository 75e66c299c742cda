#pragma once
// File handles: create, open, close, read, write and seek.
#include <cstdint>
#include <span>
#include <string_view>

#include "machine/dos/core.h"

namespace machine::dos {

// An error code (0 for success) and the call's result: a handle, a byte count or a position.
struct Outcome {
  uint16_t error = 0;
  uint32_t value = 0;
};

// Device names never reach a host file. CON is the console: writes go to the screen, reads
// find nothing (programs read keys through the BIOS). Every other device (NUL, AUX, PRN,
// COM1-COM4, LPT1-LPT3) has nothing attached: writes vanish, reads find nothing.
// Handles 0 to 2 are the console, 3 and 4 (AUX and PRN) lead nowhere.
void openStandardHandles(ProcessRecord& process);
void closeAllFiles(ProcessRecord& process);

// Issues the disk call for the drive the path names (when that drive exists).
void announcePath(DosCore& core, std::string_view path, bool write);

Outcome createFile(DosCore& core, std::string_view path, uint16_t attributes);
Outcome openFile(DosCore& core, std::string_view path, uint8_t mode);
Outcome closeFile(DosCore& core, uint16_t handle);
Outcome readFile(DosCore& core, uint16_t handle, FarPtr buffer, uint16_t count);
Outcome writeFile(DosCore& core, uint16_t handle, FarPtr buffer, uint16_t count);
Outcome writeBytes(DosCore& core, uint16_t handle, std::span<const uint8_t> bytes);
// 45h and 46h: a second handle for the same open file (sharing its position).
Outcome duplicateHandle(DosCore& core, uint16_t handle);
Outcome forceDuplicate(DosCore& core, uint16_t handle, uint16_t target);
// The handle leads to the console (CON), so console input and output rules apply to it.
bool isConsoleHandle(DosCore& core, uint16_t handle);
// 4400h: the device information word of a handle. A device: bit 7, and bits 0 and 1 for the
// console (its input and output) or bit 2 for NUL. A file: its drive (0 = A:), and bit 6 while
// it has not been written.
Outcome deviceInformation(DosCore& core, uint16_t handle);
Outcome seekFile(DosCore& core, uint16_t handle, uint8_t origin, uint32_t offset);

// A host file at `location` opened with `flags`, only when it is a regular file.
UniqueFd openHostFile(const HostTree& tree, const HostLocation& location, int flags);

}  // namespace machine::dos
