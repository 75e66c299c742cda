#pragma once
// DOS's date and the BIOS's time of day: what functions 2Ah and 2Ch report.
#include <cstdint>

#include "machine/dos/core.h"

namespace machine::dos {

uint8_t daysInMonth(uint16_t year, uint8_t month);
// The BIOS tick count, moving DOS's date on when the BIOS saw midnight pass.
uint32_t ticksToday(DosCore& core);
// The machine's date and time as host seconds since 1970, read as local time (as file times
// are shown), so that a file stamped with it lists with the date and time DOS reports.
int64_t machineHostTime(DosCore& core);

}  // namespace machine::dos
