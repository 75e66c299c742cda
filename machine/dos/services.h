#pragma once
// The DOS interrupt services and their entry points.
#include "machine/dos/core.h"

namespace machine::dos {

// Where the services live (DOS code low in memory).
constexpr FarPtr kTerminateEntry{kDosSegment, 0x0020};      // INT 20h
constexpr FarPtr kFunctionEntry{kDosSegment, 0x0021};       // INT 21h
constexpr FarPtr kTerminateAddress{kDosSegment, 0x0022};    // INT 22h (an address, no code)
constexpr FarPtr kBiosBreakEntry{kDosSegment, 0x001B};      // INT 1Bh: Ctrl+Break noted
constexpr FarPtr kBreakEntry{kDosSegment, 0x0023};          // INT 23h: the program ends
constexpr FarPtr kCriticalErrorEntry{kDosSegment, 0x0024};  // INT 24h: fail the call
constexpr FarPtr kAbsoluteReadEntry{kDosSegment, 0x0025};   // INT 25h
constexpr FarPtr kAbsoluteWriteEntry{kDosSegment, 0x0026};  // INT 26h
constexpr FarPtr kStayResidentEntry{kDosSegment, 0x0027};   // INT 27h

void installDosServices(DosCore& core);

// INT 21h with the caller's registers in m.regs().
void dosFunction(DosCore& core);

}  // namespace machine::dos
