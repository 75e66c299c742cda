#include "machine/bios/bios.h"

#include <ctime>

#include "machine/bios/parts.h"
#include "machine/power.h"

namespace machine {

namespace {
// The virtual clock boots at 09:00 every time, so runs repeat exactly; the real clock boots at
// the host's local time, as a PC reads its clock chip. Either way the tick count is not 0, which
// the programs' random numbers draw on from the first call.
uint32_t bootTimeOfDay(bios::Board& m) {
  if (m.config().bootTickCount) return *m.config().bootTickCount % bda::kTicksPerDay;
  constexpr uint64_t kNineOClock = 9 * 3600;
  uint64_t seconds = kNineOClock;
  if (m.config().clock == ClockKind::kReal) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    seconds = uint64_t(local.tm_hour) * 3600 + uint64_t(local.tm_min) * 60 + uint64_t(local.tm_sec);
  }
  return uint32_t(seconds * kPitHz / kTickCounts) % bda::kTicksPerDay;
}

void initDataArea(bios::Board& m) {
  Memory& mem = m.memory();
  mem.write16(bda::kMemorySizeKb, m.config().memoryKb);
  mem.write16(bda::kKeyBufferHead, bda::kKeyBufferStart);
  mem.write16(bda::kKeyBufferTail, bda::kKeyBufferStart);
  mem.write16(bda::kKeyBufferStartPtr, bda::kKeyBufferStart);
  mem.write16(bda::kKeyBufferEndPtr, bda::kKeyBufferEnd);
  mem.write16(bda::kCrtcPort, 0x3D4);
  mem.write32(bda::kTickCount, bootTimeOfDay(m));
}

void installMisc(bios::Board& m) {
  m.placeCode(bios::kDummyReturn, [](bios::Board&) {});
  for (int n = 0; n < 256; ++n) m.setVector(uint8_t(n), bios::kDummyReturn);

  m.setVector(0x11, m.placeCode(bios::kEquipmentHandler, [](bios::Board& mm) {
    mm.regs().ax = 0x0021;  // colour 80 x 25, no floppy count, no FPU
  }));
  m.setVector(0x12, m.placeCode(bios::kMemorySizeHandler, [](bios::Board& mm) {
    mm.regs().ax = mm.memory().read16(bda::kMemorySizeKb);
  }));
  // Disk services: a virtual disk is always ready; DOS reaches its files through the host.
  m.setVector(0x13, m.placeCode(bios::kDiskHandler, [](bios::Board& mm) {
    mm.regs().setAh(0);
    mm.regs().setCarry(false);
  }));
  m.setVector(0x19, m.placeCode(bios::kBootstrap, [](bios::Board&) { throw Reboot{}; }));
  // The processor's reset address: a jump here restarts the machine (no warm-boot flag).
  m.placeCode(bios::kResetAddress, [](bios::Board&) { throw Reboot{}; });
}
}  // namespace

void installBios(bios::Board& m) {
  initDataArea(m);
  installMisc(m);
  installBiosTimer(m);
  installBiosKeyboard(m);
  installBiosVideo(m);
  setVideoMode(m, 0x03);
}

}  // namespace machine
