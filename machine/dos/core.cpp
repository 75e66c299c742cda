/*
 * Builds and resets the DOS state that services reach through one DosCore. resetCore renews
 * everything but the drives and then picks the start drive from them. The drive queries work out
 * their answers from the drives array on each call, so they follow later changes. diskActivity
 * issues a BIOS disk call on behalf of a service and leaves that service's registers as they were.
 */
#include "machine/dos/core.h"

#include <algorithm>
#include <ctime>

#include "machine/dos/files.h"
#include "machine/machine.h"

namespace machine::dos {

// Bit 0 stands for A:, so a machine with C: and D: gives 0x0C.
uint32_t DosCore::drivesPresent() const {
  uint32_t bits = 0;
  for (size_t i = 0; i < drives.size(); ++i) {
    if (drives[i]) bits |= 1u << i;
  }
  return bits;
}

PathRequest DosCore::pathRequest(bool pattern, uint16_t badNameError) const {
  PathRequest request;
  request.currentDrive = currentDrive;
  request.drivesPresent = drivesPresent();
  // Held by address, so the request must not be used after this DosCore is gone.
  request.currentDirectories = &currentDirectories;
  request.pattern = pattern;
  request.badNameError = badNameError;
  return request;
}

uint8_t DosCore::logicalDrives() const {
  uint8_t count = kLastDrive;
  for (size_t i = 0; i < drives.size(); ++i) {
    if (drives[i]) count = std::max(count, uint8_t(i + 1));
  }
  return count;
}

// The virtual clock always starts on Monday 3 January 1994, so runs repeat exactly; the real
// clock starts on the host's local date.
void startDate(DosCore& core) {
  core.year = 1994;
  core.month = 1;
  core.day = 3;
  if (core.m.config().clock == ClockKind::kVirtual) return;
  const time_t now = time(nullptr);
  struct tm local {};
  if (localtime_r(&now, &local) == nullptr) return;
  core.year = uint16_t(std::clamp(local.tm_year + 1900, 1980, 2099));
  core.month = uint8_t(local.tm_mon + 1);
  core.day = uint8_t(local.tm_mday);
}

void resetCore(DosCore& core) {
  startDate(core);
  for (auto& directory : core.currentDirectories) directory.clear();
  core.processes.clear();
  // Entry 0 keeps PSP 0 and must exist before current() is called, which takes the last entry.
  core.processes.emplace_back();
  core.processes.back().dta = kDosTransferArea;
  openStandardHandles(core.processes.back());
  core.searches.clear();
  core.nextSearchId = 1;
  core.lastReturnCode = 0;
  const uint16_t kb = std::min<uint16_t>(core.m.config().memoryKb, 640);
  // A KB is 64 paragraphs, so 640 KB puts the top at segment 0xA000.
  core.arena.reset(kFirstProgramSegment, uint16_t(kb * 64));
  chooseStartDrive(core);
}

void chooseStartDrive(DosCore& core) {
  core.currentDrive = 2;
  if (core.drives[2]) return;
  for (uint8_t i = 0; i < 26; ++i) {
    if (core.drives[i]) {
      core.currentDrive = i;
      return;
    }
  }
}

void diskActivity(DosCore& core, uint8_t drive, bool write) {
  Machine& m = core.m;
  const Regs saved = m.regs();
  Regs disk;
  disk.setAh(write ? 0x03 : 0x02);
  disk.setAl(1);
  disk.cx = 0x0001;  // cylinder 0, sector 1
  disk.setDh(0);
  // A: and B: keep 0 and 1; hard disks count from 0x80, so D: (index 3) gives 0x81.
  disk.setDl(drive < 2 ? drive : uint8_t(0x80 + drive - 2));
  disk.es = kDosDiskBuffer.segment;
  disk.bx = kDosDiskBuffer.offset;
  m.interrupt(0x13, disk);
  m.regs() = saved;
}

}  // namespace machine::dos
