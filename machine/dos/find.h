#pragma once
// Find first and find next: matching directory entries written into the disk transfer area.
#include <cstdint>
#include <string_view>

#include "machine/dos/core.h"

namespace machine::dos {

// Offsets of the search result in the DTA, as MS-DOS lays it out.
namespace dta {
constexpr uint16_t kDrive = 0x00;    // search drive, 1 = A:
constexpr uint16_t kPattern = 0x01;  // 11 characters
constexpr uint16_t kSearchAttributes = 0x0C;
constexpr uint16_t kNextEntry = 0x0D;  // word
constexpr uint16_t kSearchId = 0x0F;   // word: which listing find next goes on with
constexpr uint16_t kAttributes = 0x15;
constexpr uint16_t kTime = 0x16;
constexpr uint16_t kDate = 0x18;
constexpr uint16_t kSize = 0x1A;
constexpr uint16_t kName = 0x1E;  // ASCIIZ, 13 bytes
constexpr uint16_t kBytes = 0x2B;
}  // namespace dta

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
