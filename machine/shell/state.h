#pragma once
// What the running shell keeps: where its buffers are, the echo state, the batch files it is
// running, the line history and the break state.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/dos/dos.h"
#include "machine/memory.h"

namespace machine {
class Machine;
}

namespace machine::shell {

// The load image: buffers for DOS calls, then the stack.
namespace buffer {
constexpr uint16_t kPath = 0x000;          // 128 bytes: ASCIIZ paths
constexpr uint16_t kSecondPath = 0x080;    // 128 bytes
constexpr uint16_t kTail = 0x100;          // 128 bytes: a command tail for exec
constexpr uint16_t kExecBlock = 0x180;     // 14 bytes: the exec parameter block
constexpr uint16_t kDta = 0x1A0;           // 43 bytes: find first results
constexpr uint16_t kBreakHandler = 0x1F0;  // where the INT 23h handler lives (code, no bytes)
constexpr uint16_t kIo = 0x200;            // 512 bytes: reads and writes
constexpr uint16_t kIoBytes = 0x200;
}  // namespace buffer
constexpr uint16_t kImageParagraphs = 0x80;  // 1 KiB of buffers, 1 KiB of stack

constexpr size_t kMaxLineChars = 127;
constexpr int kMaxCallDepth = 16;
constexpr size_t kHistoryLines = 20;

// A running batch file, read a line at a time from `offset`.
struct BatchFile {
  std::string path;
  std::vector<std::string> arguments;  // %0 first
  size_t shift = 0;
  uint32_t offset = 0;
};

// Thrown by the shell's INT 23h handler when Ctrl+C reaches the shell itself: it unwinds the
// command in progress, as COMMAND.COM resets its stack.
struct ShellBreak {};

struct Shell {
  Shell(Machine& machine, const Dos& dos, uint16_t pspSegment, uint16_t dataSegment)
      : m(machine), system(dos), psp(pspSegment), data(dataSegment) {}
  Machine& m;
  const Dos& system;  // the DOS whose memory map MEM lists; all else goes through INT 21h
  uint16_t psp;
  uint16_t data;  // segment of the buffers
  bool echo = true;
  std::vector<BatchFile*> batches;  // the innermost last
  // A batch file that a batch line started without CALL: it replaces the running batch.
  std::optional<BatchFile> chainTo;
  bool breakPending = false;  // Ctrl+C seen: the batch asks whether to stop
  bool stopBatches = false;   // the user said yes: every batch level ends
  bool inFor = false;
  uint8_t errorLevel = 0;
  bool screenCleared = false;        // CLS: the next prompt goes on the top row
  std::vector<std::string> history;  // oldest first
  std::string lastLine;              // what F1 and F3 bring back

  FarPtr at(uint16_t offset) const { return {data, offset}; }
  size_t batchDepth() const { return batches.size(); }
};

// The guest stack, kept across a ShellBreak (which leaves the frames of the calls it unwound).
uint16_t stackSegment(const Shell& s);
uint16_t stackPointer(const Shell& s);
void restoreStack(Shell& s, uint16_t ss, uint16_t sp);

}  // namespace machine::shell
