#include "machine/dos/calendar.h"

#include <ctime>

#include "machine/machine.h"

namespace machine::dos {

uint8_t daysInMonth(uint16_t year, uint8_t month) {
  static constexpr uint8_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : kDays[month - 1];
}

namespace {
void nextDay(DosCore& core) {
  if (++core.day > daysInMonth(core.year, core.month)) {
    core.day = 1;
    if (++core.month > 12) {
      core.month = 1;
      ++core.year;
    }
  }
}
}  // namespace

uint32_t ticksToday(DosCore& core) {
  Machine& m = core.m;
  const Regs saved = m.regs();
  Regs r;
  r.setAh(0x00);
  r = m.interrupt(0x1A, r);
  m.regs() = saved;
  if (r.al() != 0) nextDay(core);
  return (uint32_t{r.cx} << 16) | r.dx;
}

int64_t machineHostTime(DosCore& core) {
  // Read from the BIOS data area rather than through INT 1Ah: a file write costs no clock
  // call and runs no hooks in the middle of the write.
  Memory& mem = core.m.memory();
  if (mem.read8(bda::kMidnightFlag) != 0) {
    mem.write8(bda::kMidnightFlag, 0);
    nextDay(core);
  }
  const uint64_t seconds = uint64_t(mem.read32(bda::kTickCount)) * 86400 / bda::kTicksPerDay;
  std::tm tm{};
  tm.tm_year = core.year - 1900;
  tm.tm_mon = core.month - 1;
  tm.tm_mday = core.day;
  tm.tm_hour = int(seconds / 3600 % 24);
  tm.tm_min = int(seconds / 60 % 60);
  tm.tm_sec = int(seconds % 60);
  tm.tm_isdst = -1;  // whatever the host's zone says for that day
  return int64_t(std::mktime(&tm));
}

}  // namespace machine::dos
