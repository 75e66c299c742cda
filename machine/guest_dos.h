#pragma once
// Calling DOS from a program's code: the INT 21h call, ASCIIZ strings in guest memory, and the
// layouts DOS hands a program (its program segment prefix, the find first transfer area).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/cpu.h"
#include "machine/memory.h"

namespace machine {

class Machine;

// The program segment prefix.
namespace psp {
constexpr uint16_t kMemoryTop = 0x02;
constexpr uint16_t kTerminateAddress = 0x0A;
constexpr uint16_t kParent = 0x16;
constexpr uint16_t kHandleTable = 0x18;
constexpr uint16_t kEnvironment = 0x2C;  // segment of the environment block
constexpr uint16_t kDosCall = 0x50;
constexpr uint16_t kFirstFcb = 0x5C;
constexpr uint16_t kSecondFcb = 0x6C;
constexpr uint16_t kCommandTail = 0x80;
}  // namespace psp

// A find first / find next result in the disk transfer area, as MS-DOS lays it out.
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

// INT 21h with `r`; the registers after the call.
Regs dosCall(Machine& m, Regs r);

// `text` as an ASCIIZ string in the `bytes` bytes at `at`: cut to bytes - 1, the rest NULs.
FarPtr putAsciiz(Memory& memory, FarPtr at, std::string_view text, uint16_t bytes = 128);

// The ASCIIZ string at `at`; nothing when no NUL comes within `limit` bytes.
std::optional<std::string> readAsciiz(const Memory& memory, FarPtr at, size_t limit);

}  // namespace machine
