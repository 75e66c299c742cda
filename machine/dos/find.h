#pragma once
// Find first and find next: matching directory entries written into the disk transfer area.
#include <cstdint>
#include <string_view>

#include "machine/dos/core.h"
#include "machine/guest_dos.h"

namespace machine::dos {

// DOS date and time words of a host time (local time, kept within 1980 to 2107).
struct DosStamp {
  uint16_t date;
  uint16_t time;
};
DosStamp dosStamp(int64_t hostSeconds);

// 0 when a match was written to the DTA; otherwise 2, 3 or 12h (no more files).
uint16_t findFirst(DosCore& core, std::string_view pattern, uint16_t attributes);
uint16_t findNext(DosCore& core);

}  // namespace machine::dos
