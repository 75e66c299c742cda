#pragma once
// The drives seen as disks: free space, the boot sector and absolute sector reads.
#include <array>
#include <cstdint>

#include "machine/dos/core.h"

namespace machine::dos {

// Every drive is shown as a FAT16 disk of 512-byte sectors and 32 KiB clusters, so that 65,535
// clusters (the most a 16-bit count holds) cover 2 GiB, as on MS-DOS 5.
constexpr uint16_t kBytesPerSector = 512;
constexpr uint16_t kSectorsPerCluster = 64;
constexpr uint32_t kBytesPerCluster = uint32_t{kBytesPerSector} * kSectorsPerCluster;

struct DiskSpace {
  uint16_t freeClusters = 0;
  uint16_t totalClusters = 0;
};
// Derived from the host's free and total space, each saturating at 65,535 clusters; a drive's
// freeClustersOverride replaces the free count (saturating as well).
DiskSpace diskSpace(const DriveState& drive);

// Sector 0 of a drive: a boot sector with a BIOS parameter block matching diskSpace.
std::array<uint8_t, kBytesPerSector> bootSector(const DriveState& drive, uint8_t driveIndex);

// INT 25h and INT 26h with the caller's registers in m.regs(). The carry flag and AX (BIOS
// status in AH, critical error code in AL) come back in the registers; the flags word that a
// real INT 25h leaves on the stack has no counterpart here.
void absoluteRead(DosCore& core);
void absoluteWrite(DosCore& core);

}  // namespace machine::dos
