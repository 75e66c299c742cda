#pragma once
// Loading and running programs, and their end: terminate and terminate-and-stay-resident.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/core.h"
#include "machine/guest_dos.h"
#include "machine/programs.h"

namespace machine::dos {

constexpr uint16_t kMaxTailChars = 126;  // length byte, 126 characters and CR fill 128 bytes
constexpr uint16_t kMinResidentParagraphs = 6;

// What a program's environment block holds: "NAME=value" strings, each ended by a NUL, then
// one more NUL; with `withProgramPath`, a word 1 and the program's full path follow, as DOS 3
// and later give them. The block has at least `minimumBytes` (room for the shell's SET).
struct ProgramEnvironment {
  std::vector<uint8_t> strings{0, 0};
  uint16_t minimumBytes = 0;
  bool withProgramPath = true;
};
constexpr size_t kMaxEnvironmentBytes = 0x8000;

// The strings of the environment block at `segment` (0: the running program's), or nothing
// when they do not end within 32 KiB.
std::optional<std::vector<uint8_t>> environmentStrings(DosCore& core, uint16_t segment);

// Runs a built-in program. `tail` holds the command tail's characters (cut to 126). The
// program gets its environment block (a copy of the running program's unless `environment`
// is given) and after it the largest free block, or, with `shrinkToImage`, only its PSP and
// load image (the shell, as COMMAND.COM shrinks itself). Returns 0, 8 (not enough memory) or
// 0Ah (bad environment); the program's return code is in core.lastReturnCode.
uint16_t runProgram(DosCore& core, const ProgramInfo& info, const std::string& path,
                    std::span<const uint8_t> tail, bool shrinkToImage = false,
                    const ProgramEnvironment* environment = nullptr);

// INT 21h function 4Bh, AL = 0: reads the file at `path` (an image file, or a DOS executable
// with a signature), finds the built-in program it names and runs it. 2, 3, 5, 8, or 0Bh
// (invalid format) for a file that names no program built into this machine: any other DOS
// executable among them.
// `environmentSegment` 0 passes a copy of the caller's environment.
uint16_t execProgram(DosCore& core, std::string_view path, std::span<const uint8_t> tail,
                     uint16_t environmentSegment = 0);

// Thrown by the terminate services; caught by runProgram.
[[noreturn]] void terminate(uint8_t code);
[[noreturn]] void terminateResident(uint8_t code, uint16_t paragraphs);
// Ends the running program as Ctrl+C does (exit type 1 for function 4Dh).
[[noreturn]] void terminateByBreak();

}  // namespace machine::dos
