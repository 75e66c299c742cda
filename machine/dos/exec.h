#pragma once
// Loading and running programs, and their end: terminate and terminate-and-stay-resident.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "machine/dos/core.h"
#include "machine/programs.h"

namespace machine::dos {

constexpr uint16_t kMaxTailChars = 126;  // length byte, 126 characters and CR fill 128 bytes
constexpr uint16_t kMinResidentParagraphs = 6;

namespace psp {
constexpr uint16_t kMemoryTop = 0x02;
constexpr uint16_t kTerminateAddress = 0x0A;
constexpr uint16_t kParent = 0x16;
constexpr uint16_t kHandleTable = 0x18;
constexpr uint16_t kEnvironment = 0x2C;
constexpr uint16_t kDosCall = 0x50;
constexpr uint16_t kFirstFcb = 0x5C;
constexpr uint16_t kSecondFcb = 0x6C;
constexpr uint16_t kCommandTail = 0x80;
}  // namespace psp

// Runs a built-in program. `tail` holds the command tail's characters (cut to 126). The
// program gets the largest free block, or, with `shrinkToImage`, only its PSP and load image
// (the shell, as COMMAND.COM shrinks itself). Returns 0 or 8 (not enough memory); the program's
// return code is in core.lastReturnCode.
uint16_t runProgram(DosCore& core, const ProgramInfo& info, const std::string& path,
                    std::span<const uint8_t> tail, bool shrinkToImage = false);

// INT 21h function 4Bh, AL = 0: reads the image file at `path`, finds the built-in program it
// names and runs it. 2, 3, 5, 8, or 0Bh (invalid format) for a file that is no image or names
// no program built into this machine.
uint16_t execProgram(DosCore& core, std::string_view path, std::span<const uint8_t> tail);

// Thrown by the terminate services; caught by runProgram.
[[noreturn]] void terminate(uint8_t code);
[[noreturn]] void terminateResident(uint8_t code, uint16_t paragraphs);

}  // namespace machine::dos
