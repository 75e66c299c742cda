#pragma once
// The register file that interrupt services read their arguments from and return results in,
// and the rest of the processor's state.
#include <cstdint>

#include "x86/regs.h"

namespace machine {

namespace flag = x86::flag;
using x86::Regs;

// The processor's state between calls: the registers services read and return, the stack
// pointer, and the segment of the code that runs now (where resume points are made).
struct Cpu {
  Regs regs;
  uint16_t ss = 0, sp = 0;
  uint16_t codeSegment = 0xF000;  // set by DOS for the program it runs, by a resident handler
};

}  // namespace machine
