// Free disk space, absolute sector reads and writes.
#include <sys/statvfs.h>

#include "tests/machine/dos_fixture.h"

namespace {

using namespace dostest;

// INT 21h service 36h counts drives from 1, with 0 for the default drive. It returns sectors per
// cluster in AX, free clusters in BX, bytes per sector in CX and total clusters in DX, or FFFFh in
// AX for an invalid drive.
Regs freeSpace(DosMachine& pc, uint8_t drive) {
  Regs r;
  r.setAh(0x36);
  r.setDl(drive);
  return pc.dos(r);
}

// INT 25h in its large form: a packet with sector, count and buffer at DS:BX.
Regs absoluteRead(DosMachine& pc, uint8_t drive, uint32_t sector, uint16_t count,
                  FarPtr buffer = kBuffer) {
  // The packet is 10 bytes: the sector at 0, the count at 4 and the far pointer to the buffer at
  // 6.
  const FarPtr packet{kScratch, 0x0100};
  pc.m.memory().write32(packet, sector);
  pc.m.memory().write16(packet.plus(4), count);
  pc.m.memory().writeFar(packet.plus(6), buffer);
  Regs r;
  // This interrupt counts drives from 0, so C: is 2 here but 3 in freeSpace().
  r.setAl(drive);
  // FFFFh in CX selects the packet form. Any other value would be taken as a sector count.
  r.cx = 0xFFFF;
  r.ds = packet.segment;
  r.bx = packet.offset;
  return pc.m.interrupt(0x25, r);
}

TEST(DosDisk, FreeClustersFollowTheOverrideAndSaturateAtSixtyFiveThousand) {
  struct Case {
    uint32_t override;
    uint16_t reported;
  };
  // An override of 0 is honoured as a full disk, and 100000 is capped at 65535, the most that BX
  // can hold.
  for (const Case c :
       {Case{0, 0}, Case{50, 50}, Case{40000, 40000}, Case{65535, 65535}, Case{100000, 65535}}) {
    machine::DriveConfig config;
    config.freeClustersOverride = c.override;
    DosMachine pc(config);
    const Regs r = freeSpace(pc, 3);
    EXPECT_EQ(r.bx, c.reported) << c.override;
    EXPECT_EQ(r.ax, 64) << "sectors per cluster";
    EXPECT_EQ(r.cx, 512) << "bytes per sector";
    EXPECT_GE(r.dx, r.bx) << "total clusters";
  }
}

TEST(DosDisk, FreeClustersComeFromTheHostsFreeSpaceInThirtyTwoKibClusters) {
  DosMachine pc;
  struct statvfs vfs {};
  ASSERT_EQ(::statvfs(pc.cDir.path().c_str(), &vfs), 0);
  // A cluster is 64 sectors of 512 bytes, 32768 bytes. The product is formed in 64 bits, since the
  // free bytes of a large disk exceed 32.
  const uint64_t clusters = uint64_t(vfs.f_bavail) * vfs.f_frsize / 32768;
  const uint16_t expected = uint16_t(std::min<uint64_t>(clusters, 65535));
  const Regs r = freeSpace(pc, 0);  // the default drive
  // Other processes may write meanwhile: allow a little drift below 65,535.
  EXPECT_NEAR(r.bx, expected, 64);
  EXPECT_EQ(freeSpace(pc, 4).ax, 0xFFFF) << "D: does not exist";
  EXPECT_EQ(freeSpace(pc, 27).ax, 0xFFFF);
}

TEST(DosDisk, SectorZeroHoldsABootSectorMatchingTheFreeSpaceReport) {
  machine::DriveConfig config;
  config.freeClustersOverride = 1234;
  DosMachine pc(config);
  const Regs r = absoluteRead(pc, 2, 0, 1);
  ASSERT_FALSE(r.carry());
  machine::Memory& mem = pc.m.memory();
  // The boot sector's fields have fixed places: the signature at 510, bytes per sector at 0Bh,
  // sectors per cluster at 0Dh, the media byte at 15h and the 32-bit sector count at 20h.
  EXPECT_EQ(mem.read16(kBuffer.plus(510)), 0xAA55);
  EXPECT_EQ(mem.read16(kBuffer.plus(0x0B)), 512);
  EXPECT_EQ(mem.read8(kBuffer.plus(0x0D)), 64);
  EXPECT_EQ(mem.read8(kBuffer.plus(0x15)), 0xF8);
  const uint32_t sectors = mem.read32(kBuffer.plus(0x20));
  EXPECT_GE(sectors / 64, freeSpace(pc, 3).dx) << "the disk holds its total clusters";
  // The old form (CX = count, DX = first sector) reads the same.
  Regs old;
  old.setAl(2);
  old.cx = 1;
  old.dx = 0;
  old.ds = kScratch;
  // A buffer away from the first one, so that the comparison is between two separate reads.
  old.bx = 0x0800;
  EXPECT_FALSE(pc.m.interrupt(0x25, old).carry());
  EXPECT_EQ(pc.bytesAt({kScratch, 0x0800}, 512), pc.bytesAt(kBuffer, 512));
}

TEST(DosDisk, AbsoluteReadFailsForDrivesThatAreNotThereOrNotReadableBySector) {
  DosMachine pc;
  TempDir net;
  pc.addDrive('E', net.path(), false, /*sectorReadable=*/false);
  EXPECT_TRUE(absoluteRead(pc, 3, 0, 1).carry()) << "D: does not exist";
  const Regs e = absoluteRead(pc, 4, 0, 1);
  EXPECT_TRUE(e.carry());
  EXPECT_NE(e.ax, 0);
  EXPECT_TRUE(absoluteRead(pc, 2, 0xFFFFFFF0u, 1).carry()) << "past the end of the disk";
  // 200 sectors are 102400 bytes, and a segment ends at 65536.
  EXPECT_TRUE(absoluteRead(pc, 2, 0, 200).carry()) << "more than a segment holds";
  // The drive stays usable for files.
  EXPECT_FALSE(pc.create("E:\\FILE.TXT").carry());
}

TEST(DosDisk, AbsoluteWriteIsRefusedAsWriteProtected) {
  DosMachine pc;
  Regs r;
  r.setAl(2);
  r.cx = 1;
  r.dx = 0;
  r.ds = kScratch;
  r.bx = 0;
  const Regs out = pc.m.interrupt(0x26, r);
  EXPECT_TRUE(out.carry());
  EXPECT_EQ(out.ax, 0x0300);
}

}  // namespace
