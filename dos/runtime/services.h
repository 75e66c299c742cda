#pragma once
// The DOS and BIOS calls the rig's helpers make, by name.
#include <cstdint>

#include "dos/runtime/calls.h"
#include "dos/runtime/peek.h"

namespace dos {

// Entered by the start-up code with the PSP's segment; the value returned is the exit code.
extern "C" int dosMain(uint16_t psp);

// Paragraphs from the PSP to the top of the data group (its stack included): what a
// resident program keeps.
uint16_t residentParagraphs(uint16_t psp);

// The command tail as DOS gives it at PSP:80h: its length and its characters, copied.
struct CommandTail {
  uint8_t length = 0;
  char text[128] = {};
};
CommandTail commandTail(uint16_t psp);

// DOS display string: text up to a '$'.
void printString(const char* dollarEnded);
uint32_t getVector(uint8_t vector);
void setVector(uint8_t vector, uint32_t handler);
[[noreturn]] void exit(uint8_t code);
[[noreturn]] void keepResident(uint16_t paragraphs, uint8_t code);

// Files: a handle, or -1 with nothing done when DOS refuses.
int createFile(const char* asciiz);
bool writeFile(int handle, uint16_t segment, uint16_t offset, uint16_t count);
void closeFile(int handle);

// `count` bytes of `value` from segment:offset on (string store through ES).
inline void fill(uint16_t segment, uint16_t offset, uint8_t value, uint16_t count) {
  uint32_t di = offset, cx = count;
  asm volatile("pushw %%es\n\tmovw %w2, %%es\n\trep stosb %%al, %%es:(%%di)\n\tpopw %%es"
               : "+D"(di), "+c"(cx)
               : "r"(segment), "a"(value)
               : "memory");
}
inline uint16_t peek16(uint16_t segment, uint16_t offset) {
  return uint16_t(peek(segment, offset) | (peek(segment, uint16_t(offset + 1)) << 8));
}
inline void poke16(uint16_t segment, uint16_t offset, uint16_t value) {
  poke(segment, offset, uint8_t(value));
  poke(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}

}  // namespace dos
