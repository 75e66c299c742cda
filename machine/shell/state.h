#pragma once
// What the running shell keeps: where its buffers are, the echo state and batch nesting.
#include <cstdint>
#include <optional>
#include <string>

#include "machine/memory.h"

namespace machine {
class Machine;
}

namespace machine::shell {

// The load image: buffers for DOS calls, then the stack.
namespace buffer {
constexpr uint16_t kPath = 0x000;        // 128 bytes: ASCIIZ paths
constexpr uint16_t kSecondPath = 0x080;  // 128 bytes
constexpr uint16_t kTail = 0x100;        // 128 bytes: a command tail for exec
constexpr uint16_t kExecBlock = 0x180;   // 14 bytes: the exec parameter block
constexpr uint16_t kDta = 0x1A0;         // 43 bytes: find first results
constexpr uint16_t kIo = 0x200;          // 512 bytes: reads and writes
constexpr uint16_t kIoBytes = 0x200;
}  // namespace buffer
constexpr uint16_t kImageParagraphs = 0x80;  // 1 KiB of buffers, 1 KiB of stack

constexpr size_t kMaxLineChars = 127;
constexpr int kMaxCallDepth = 16;

struct Shell {
  Machine& m;
  uint16_t psp;
  uint16_t data;  // segment of the buffers
  bool echo = true;
  int batchDepth = 0;
  // A batch file that a batch line started without CALL: it replaces the running batch.
  std::optional<std::string> chainTo;

  FarPtr at(uint16_t offset) const { return {data, offset}; }
};

}  // namespace machine::shell
