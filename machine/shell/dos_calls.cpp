#include "machine/shell/dos_calls.h"

#include <algorithm>

#include "machine/machine.h"

namespace machine::shell {
namespace {
FarPtr putText(Shell& s, uint16_t offset, std::string_view text) {
  Memory& mem = s.m.memory();
  const size_t n = std::min<size_t>(text.size(), 127);
  for (size_t i = 0; i < 128; ++i) {
    mem.write8(s.at(uint16_t(offset + i)), i < n ? uint8_t(text[i]) : 0);
  }
  return s.at(offset);
}

Regs pathCall(Shell& s, uint8_t function, std::string_view path) {
  const FarPtr at = putText(s, buffer::kPath, path);
  Regs r;
  r.setAh(function);
  r.ds = at.segment;
  r.dx = at.offset;
  return dos(s, r);
}

std::string asciiz(const Memory& mem, FarPtr at, size_t limit) {
  std::string text;
  for (size_t i = 0; i < limit; ++i) {
    const char c = char(mem.read8(at.plus(uint16_t(i))));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

FoundEntry entryInDta(Shell& s) {
  const Memory& mem = s.m.memory();
  const FarPtr dta = s.at(buffer::kDta);
  return {asciiz(mem, dta.plus(0x1E), 13), mem.read8(dta.plus(0x15)), mem.read32(dta.plus(0x1A)),
          mem.read16(dta.plus(0x18)), mem.read16(dta.plus(0x16))};
}
}  // namespace

Regs dos(Shell& s, Regs r) {
  return s.m.interrupt(0x21, r);
}
Regs bios(Shell& s, uint8_t vector, Regs r) {
  return s.m.interrupt(vector, r);
}

void print(Shell& s, std::string_view text) {
  while (!text.empty()) {
    const uint16_t n = uint16_t(std::min<size_t>(text.size(), buffer::kIoBytes));
    s.m.memory().copyIn(s.at(buffer::kIo), text.data(), n);
    Regs r;
    r.setAh(0x40);
    r.bx = 1;
    r.cx = n;
    r.ds = s.data;
    r.dx = buffer::kIo;
    dos(s, r);
    text.remove_prefix(n);
  }
}

void printLine(Shell& s, std::string_view text) {
  print(s, text);
  print(s, "\r\n");
}

uint8_t cursorColumn(Shell& s) {
  Regs r;
  r.setAh(0x0F);
  const uint8_t page = bios(s, 0x10, r).bh();
  Regs q;
  q.setAh(0x03);
  q.setBh(page);
  return bios(s, 0x10, q).dl();
}

void startLine(Shell& s) {
  if (cursorColumn(s) != 0) print(s, "\r\n");
}

uint16_t readKey(Shell& s) {
  Regs r;
  r.setAh(0x00);
  return bios(s, 0x16, r).ax;
}

uint8_t currentDrive(Shell& s) {
  Regs r;
  r.setAh(0x19);
  return dos(s, r).al();
}

bool selectDrive(Shell& s, uint8_t drive) {
  Regs r;
  r.setAh(0x0E);
  r.setDl(drive);
  dos(s, r);
  return currentDrive(s) == drive;
}

std::optional<std::string> currentDirectory(Shell& s, uint8_t drive) {
  const FarPtr at = putText(s, buffer::kPath, "");
  Regs r;
  r.setAh(0x47);
  r.setDl(uint8_t(drive + 1));
  r.ds = at.segment;
  r.si = at.offset;
  if (dos(s, r).carry()) return std::nullopt;
  return std::string{char('A' + drive), ':', '\\'} + asciiz(s.m.memory(), at, 64);
}

uint16_t changeDirectory(Shell& s, std::string_view path) {
  const Regs r = pathCall(s, 0x3B, path);
  return r.carry() ? r.ax : 0;
}

uint16_t makeDirectory(Shell& s, std::string_view path) {
  const Regs r = pathCall(s, 0x39, path);
  return r.carry() ? r.ax : 0;
}

std::optional<uint8_t> attributes(Shell& s, std::string_view path) {
  const FarPtr at = putText(s, buffer::kPath, path);
  Regs r;
  r.ax = 0x4300;
  r.ds = at.segment;
  r.dx = at.offset;
  r = dos(s, r);
  if (r.carry()) return std::nullopt;
  return r.cl();
}

std::optional<std::string> trueName(Shell& s, std::string_view path) {
  const FarPtr from = putText(s, buffer::kPath, path);
  const FarPtr to = putText(s, buffer::kSecondPath, "");
  Regs r;
  r.setAh(0x60);
  r.ds = from.segment;
  r.si = from.offset;
  r.es = to.segment;
  r.di = to.offset;
  if (dos(s, r).carry()) return std::nullopt;
  return asciiz(s.m.memory(), to, 128);
}

std::optional<uint32_t> freeBytes(Shell& s, uint8_t drive) {
  Regs r;
  r.setAh(0x36);
  r.setDl(uint8_t(drive + 1));
  r = dos(s, r);
  if (r.ax == 0xFFFF) return std::nullopt;
  return uint32_t{r.ax} * r.bx * r.cx;
}

std::optional<uint16_t> openToRead(Shell& s, std::string_view path) {
  const Regs r = pathCall(s, 0x3D, path);  // AL = 0: read only
  if (r.carry()) return std::nullopt;
  return r.ax;
}

uint16_t readToBuffer(Shell& s, uint16_t handle, uint16_t count) {
  Regs r;
  r.setAh(0x3F);
  r.bx = handle;
  r.cx = std::min<uint16_t>(count, buffer::kIoBytes);
  r.ds = s.data;
  r.dx = buffer::kIo;
  r = dos(s, r);
  return r.carry() ? 0 : r.ax;
}

void seekTo(Shell& s, uint16_t handle, uint32_t position) {
  Regs r;
  r.ax = 0x4200;
  r.bx = handle;
  r.cx = uint16_t(position >> 16);
  r.dx = uint16_t(position);
  dos(s, r);
}

void closeHandle(Shell& s, uint16_t handle) {
  Regs r;
  r.setAh(0x3E);
  r.bx = handle;
  dos(s, r);
}

std::optional<FoundEntry> findFirst(Shell& s, std::string_view pattern, uint16_t attributes) {
  const FarPtr at = putText(s, buffer::kPath, pattern);
  Regs r;
  r.setAh(0x4E);
  r.cx = attributes;
  r.ds = at.segment;
  r.dx = at.offset;
  if (dos(s, r).carry()) return std::nullopt;
  return entryInDta(s);
}

std::optional<FoundEntry> findNext(Shell& s) {
  Regs r;
  r.setAh(0x4F);
  if (dos(s, r).carry()) return std::nullopt;
  return entryInDta(s);
}

uint16_t execute(Shell& s, std::string_view path, std::string_view tail) {
  const FarPtr program = putText(s, buffer::kPath, path);
  Memory& mem = s.m.memory();
  const size_t n = std::min<size_t>(tail.size(), 126);
  const FarPtr tailAt = s.at(buffer::kTail);
  mem.write8(tailAt, uint8_t(n));
  for (size_t i = 0; i < n; ++i) mem.write8(tailAt.plus(uint16_t(1 + i)), uint8_t(tail[i]));
  mem.write8(tailAt.plus(uint16_t(1 + n)), 0x0D);
  const FarPtr block = s.at(buffer::kExecBlock);
  mem.write16(block, 0);  // the environment: none
  mem.writeFar(block.plus(2), tailAt);
  mem.writeFar(block.plus(6), {s.psp, 0x5C});
  mem.writeFar(block.plus(10), {s.psp, 0x6C});
  Regs r;
  r.ax = 0x4B00;
  r.ds = program.segment;
  r.dx = program.offset;
  r.es = block.segment;
  r.bx = block.offset;
  r = dos(s, r);
  return r.carry() ? r.ax : 0;
}

}  // namespace machine::shell
