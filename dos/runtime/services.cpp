/*
 * Wraps DOS INT 21h calls: a function fills a Regs, interrupt() runs it, and returned registers or
 * carry become the result. Near pointers go in DX alone, because interrupt() replaces a zero ds
 * with the data group's segment. The PSP segment anchors the resident size and the command tail.
 */
#include "dos/runtime/services.h"

extern "C" char __stack_top[];

namespace dos {

uint16_t residentParagraphs(uint16_t psp) {
  const uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(__stack_top));
  // Counts from the PSP through the stack top, rounded up: psp 1000h, DS 1200h, top 2345h give
  // 200h + 235h = 435h.
  return uint16_t(dataSegment() + (top + 15) / 16 - psp);
}

CommandTail commandTail(uint16_t psp) {
  CommandTail tail;
  tail.length = peek(psp, 0x80);
  // The bound stops at offset FFh, the PSP's last byte.
  for (uint16_t i = 0; i < tail.length && i < 127; ++i)
    tail.text[i] = char(peek(psp, uint16_t(0x81 + i)));
  return tail;
}

void printString(const char* dollarEnded) {
  Regs r;
  r.ax = 0x0900;
  r.dx = uint16_t(reinterpret_cast<uintptr_t>(dollarEnded));
  interrupt<0x21>(r);
}

uint32_t getVector(uint8_t vector) {
  Regs r;
  r.ax = uint16_t(0x3500 | vector);
  interrupt<0x21>(r);
  return farPointer(r.es, r.bx);
}

void setVector(uint8_t vector, uint32_t handler) {
  Regs r;
  r.ax = uint16_t(0x2500 | vector);
  r.ds = uint16_t(handler >> 16);
  r.dx = uint16_t(handler);
  asm volatile("cli");
  interrupt<0x21>(r);
  // Interrupts end up enabled, whatever their state before the call.
  asm volatile("sti");
}

void exit(uint8_t code) {
  Regs r;
  r.ax = uint16_t(0x4C00 | code);
  interrupt<0x21>(r);
  __builtin_unreachable();
}

void keepResident(uint16_t paragraphs, uint8_t code) {
  Regs r;
  r.ax = uint16_t(0x3100 | code);
  r.dx = paragraphs;
  interrupt<0x21>(r);
  __builtin_unreachable();
}

int createFile(const char* asciiz) {
  Regs r;
  r.ax = 0x3C00;
  r.cx = 0;
  r.dx = uint16_t(reinterpret_cast<uintptr_t>(asciiz));
  interrupt<0x21>(r);
  return r.carry() ? -1 : r.ax;
}

bool writeFile(int handle, uint16_t segment, uint16_t offset, uint16_t count) {
  Regs r;
  r.ax = 0x4000;
  r.bx = uint16_t(handle);
  r.cx = count;
  r.ds = segment;
  r.dx = offset;
  interrupt<0x21>(r);
  // A full disk gives a short count with carry clear, so both are checked.
  return !r.carry() && r.ax == count;
}

void closeFile(int handle) {
  Regs r;
  r.ax = 0x3E00;
  r.bx = uint16_t(handle);
  interrupt<0x21>(r);
}

}  // namespace dos
