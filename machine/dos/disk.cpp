#include "machine/dos/disk.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cstring>

#include "machine/machine.h"

namespace machine::dos {
namespace {
constexpr uint16_t kSaturated = 0xFFFF;
constexpr uint16_t kReservedSectors = 1;
constexpr uint8_t kFats = 2;
constexpr uint16_t kRootEntries = 512;

// Error words of INT 25h/26h: AH the BIOS status, AL the DOS critical error code.
constexpr uint16_t kUnknownUnit = 0x0101;     // bad command / unknown unit
constexpr uint16_t kNotReadable = 0x8002;     // attachment failed / drive not ready
constexpr uint16_t kSectorNotFound = 0x0408;  // sector not found
constexpr uint16_t kWriteProtected = 0x0300;  // write-protected / write-protect error

uint16_t saturate(uint64_t clusters) {
  return uint16_t(std::min<uint64_t>(clusters, kSaturated));
}

uint16_t sectorsPerFat(uint16_t totalClusters) {
  return uint16_t((uint32_t{totalClusters} + 2) * 2 / kBytesPerSector + 1);
}

uint32_t totalSectors(uint16_t totalClusters) {
  const uint32_t rootSectors = kRootEntries * 32 / kBytesPerSector;
  return kReservedSectors + kFats * sectorsPerFat(totalClusters) + rootSectors +
         uint32_t{totalClusters} * kSectorsPerCluster;
}

void put16(uint8_t* at, uint16_t v) {
  at[0] = uint8_t(v);
  at[1] = uint8_t(v >> 8);
}

void put32(uint8_t* at, uint32_t v) {
  put16(at, uint16_t(v));
  put16(at + 2, uint16_t(v >> 16));
}

void fail(Regs& r, uint16_t code) {
  r.ax = code;
  r.setCarry(true);
}
}  // namespace

DiskSpace diskSpace(const DriveState& drive) {
  DiskSpace space;
  struct statvfs vfs {};
  if (::statvfs(drive.tree.root().c_str(), &vfs) == 0) {
    const uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    space.freeClusters = saturate(uint64_t(vfs.f_bavail) * unit / kBytesPerCluster);
    space.totalClusters = saturate(uint64_t(vfs.f_blocks) * unit / kBytesPerCluster);
  }
  if (drive.config.freeClustersOverride) {
    space.freeClusters = saturate(*drive.config.freeClustersOverride);
  }
  space.totalClusters = std::max(space.totalClusters, space.freeClusters);
  return space;
}

std::array<uint8_t, kBytesPerSector> bootSector(const DriveState& drive, uint8_t driveIndex) {
  std::array<uint8_t, kBytesPerSector> s{};
  const DiskSpace space = diskSpace(drive);
  uint8_t* b = s.data();
  b[0] = 0xEB;  // JMP SHORT over the parameter block, NOP
  b[1] = 0x3C;
  b[2] = 0x90;
  std::memcpy(b + 3, "VORNAPC ", 8);
  put16(b + 0x0B, kBytesPerSector);
  b[0x0D] = uint8_t(kSectorsPerCluster);
  put16(b + 0x0E, kReservedSectors);
  b[0x10] = kFats;
  put16(b + 0x11, kRootEntries);
  put16(b + 0x13, 0);  // the 32-bit count below holds the size
  b[0x15] = 0xF8;      // fixed disk
  put16(b + 0x16, sectorsPerFat(space.totalClusters));
  put16(b + 0x18, 63);   // sectors per track
  put16(b + 0x1A, 255);  // heads
  put32(b + 0x1C, 0);    // hidden sectors
  put32(b + 0x20, totalSectors(space.totalClusters));
  b[0x24] = driveIndex < 2 ? driveIndex : uint8_t(0x80 + driveIndex - 2);
  b[0x26] = 0x29;  // extended boot signature
  put32(b + 0x27, 0x19930000u + driveIndex);
  std::memcpy(b + 0x2B, "NO NAME    ", 11);
  std::memcpy(b + 0x36, "FAT16   ", 8);
  b[510] = 0x55;
  b[511] = 0xAA;
  return s;
}

void absoluteRead(DosCore& core) {
  Machine& m = core.m;
  Regs& r = m.regs();
  const uint8_t driveIndex = r.al();
  Memory& mem = m.memory();
  uint32_t sector = r.dx;
  uint16_t count = r.cx;
  FarPtr buffer{r.ds, r.bx};
  if (r.cx == 0xFFFF) {  // the large form: a packet at DS:BX
    const FarPtr packet{r.ds, r.bx};
    sector = mem.read32(packet);
    count = mem.read16(packet.plus(4));
    buffer = mem.readFar(packet.plus(6));
  }
  DriveState* drive = core.drive(driveIndex);
  if (drive == nullptr) return fail(r, kUnknownUnit);
  diskActivity(core, driveIndex, false);
  if (!drive->config.sectorReadable) return fail(r, kNotReadable);
  const DiskSpace space = diskSpace(*drive);
  const uint32_t bytes = uint32_t{count} * kBytesPerSector;
  // Past the disk's end, or more than the buffer's segment holds from its offset.
  if (uint64_t{sector} + count > totalSectors(space.totalClusters) ||
      bytes > 0x10000u - buffer.offset) {
    return fail(r, kSectorNotFound);
  }
  // Only sector 0 has content; the FAT and directories are not shown sector by sector.
  std::vector<uint8_t> data(bytes, 0);
  if (sector == 0 && count > 0) {
    const auto boot = bootSector(*drive, driveIndex);
    std::copy(boot.begin(), boot.end(), data.begin());
  }
  if (!data.empty()) mem.copyIn(buffer, data.data(), data.size());
  r.setCarry(false);
  r.ax = 0;
}

void absoluteWrite(DosCore& core) {
  Machine& m = core.m;
  Regs& r = m.regs();
  const uint8_t driveIndex = r.al();
  if (core.drive(driveIndex) == nullptr) return fail(r, kUnknownUnit);
  diskActivity(core, driveIndex, true);
  // Sector writes would bypass the host files: every drive refuses them.
  fail(r, kWriteProtected);
}

}  // namespace machine::dos
