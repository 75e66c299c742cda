/*
 * Turns each shell request into a DOS or BIOS interrupt: strings go into fixed buffers in guest
 * memory, a new register set points at them, and the answer is read back from registers or
 * buffers. The buffers are shared, so a later call overwrites the path or text of an earlier one,
 * and results are copied out before returning. Failures mostly come back in the carry flag and
 * become an error code or an empty optional. Output runs from print through printTo and the I/O
 * buffer to DOS function 40h.
 */
#include "machine/shell/dos_calls.h"

#include <algorithm>

#include "machine/guest_dos.h"
#include "machine/machine.h"

namespace machine::shell {
namespace {
FarPtr putText(Shell& s, uint16_t offset, std::string_view text) {
  return putAsciiz(s.m.memory(), s.at(offset), text);
}

// Serves the functions that take a path in DS:DX; `al` carries a subfunction or an open mode where
// the function has one.
Regs pathCall(Shell& s, uint8_t function, std::string_view path, uint8_t al = 0) {
  const FarPtr at = putText(s, buffer::kPath, path);
  Regs r;
  r.setAh(function);
  r.setAl(al);
  r.ds = at.segment;
  r.dx = at.offset;
  return dos(s, r);
}

// AX is an error code only while carry is set; after a success it may hold anything, so it must
// not be tested alone.
uint16_t errorOf(const Regs& r) {
  return r.carry() ? r.ax : 0;
}

std::string asciiz(const Memory& mem, FarPtr at, size_t limit) {
  return readAsciiz(mem, at, limit).value_or("");
}

// Copies the match out of the DTA, since the next search step overwrites it. DOS must already have
// its DTA set to buffer::kDta. The limit of 13 is an 8.3 name with its dot and closing zero.
FoundEntry entryInDta(Shell& s) {
  const Memory& mem = s.m.memory();
  const FarPtr found = s.at(buffer::kDta);
  return {asciiz(mem, found.plus(dta::kName), 13), mem.read8(found.plus(dta::kAttributes)),
          mem.read32(found.plus(dta::kSize)), mem.read16(found.plus(dta::kDate)),
          mem.read16(found.plus(dta::kTime))};
}
}  // namespace

Regs dos(Shell& s, Regs r) {
  return dosCall(s.m, r);
}
Regs bios(Shell& s, uint8_t vector, Regs r) {
  return s.m.interrupt(vector, r);
}

void printTo(Shell& s, uint16_t handle, std::string_view text) {
  while (!text.empty()) {
    // The minimum is taken before narrowing: 70000 cast to 16 bits first would become 4464.
    const uint16_t n = uint16_t(std::min<size_t>(text.size(), buffer::kIoBytes));
    s.m.memory().copyIn(s.at(buffer::kIo), text.data(), n);
    writeFromBuffer(s, handle, n);
    // Moves on by what was offered, not by what was written, so the loop ends even when the writes
    // fail.
    text.remove_prefix(n);
  }
}

void print(Shell& s, std::string_view text) {
  printTo(s, 1, text);
}

void printLine(Shell& s, std::string_view text) {
  print(s, text);
  print(s, "\r\n");
}

uint8_t cursorColumn(Shell& s) {
  Regs r;
  r.setAh(0x0F);
  // Function 03h wants a page number, so the active page is asked for first.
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

// The key status that comes back is dropped, and a waiting key stays there for the next read.
void pollBreak(Shell& s) {
  Regs r;
  r.setAh(0x0B);
  dos(s, r);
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
  // Function 0Eh reports no error for a missing drive, so the current drive is read back and
  // compared.
  return currentDrive(s) == drive;
}

std::optional<std::string> currentDirectory(Shell& s, uint8_t drive) {
  const FarPtr at = putText(s, buffer::kPath, "");
  Regs r;
  r.setAh(0x47);
  // This function counts drives from 1, with 0 for the current one, while the shell counts from 0.
  r.setDl(uint8_t(drive + 1));
  r.ds = at.segment;
  r.si = at.offset;
  if (dos(s, r).carry()) return std::nullopt;
  // DOS leaves out the drive and the leading backslash: drive 2 with "VORNA" becomes "C:\VORNA",
  // and an empty string, the root, becomes "C:\".
  return std::string{char('A' + drive), ':', '\\'} + asciiz(s.m.memory(), at, 64);
}

uint16_t changeDirectory(Shell& s, std::string_view path) {
  return errorOf(pathCall(s, 0x3B, path));
}
uint16_t makeDirectory(Shell& s, std::string_view path) {
  return errorOf(pathCall(s, 0x39, path));
}
uint16_t removeDirectory(Shell& s, std::string_view path) {
  return errorOf(pathCall(s, 0x3A, path));
}
uint16_t deleteFile(Shell& s, std::string_view path) {
  return errorOf(pathCall(s, 0x41, path));
}

uint16_t renameFile(Shell& s, std::string_view from, std::string_view to) {
  const FarPtr source = putText(s, buffer::kPath, from);
  // DOS needs both names in memory at once, hence the second buffer.
  const FarPtr target = putText(s, buffer::kSecondPath, to);
  Regs r;
  r.setAh(0x56);
  r.ds = source.segment;
  r.dx = source.offset;
  r.es = target.segment;
  r.di = target.offset;
  return errorOf(dos(s, r));
}

std::optional<uint8_t> attributes(Shell& s, std::string_view path) {
  const Regs r = pathCall(s, 0x43, path, 0);
  if (r.carry()) return std::nullopt;
  return r.cl();
}

uint16_t setAttributes(Shell& s, std::string_view path, uint8_t attributes) {
  const FarPtr at = putText(s, buffer::kPath, path);
  Regs r;
  r.ax = 0x4301;
  r.cx = attributes;
  r.ds = at.segment;
  r.dx = at.offset;
  return errorOf(dos(s, r));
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
  // This function signals a bad drive with FFFFh in AX, not with carry.
  if (r.ax == 0xFFFF) return std::nullopt;
  // Sectors per cluster, free clusters and bytes per sector; widened first, since 4 * 20000 * 512
  // = 40960000 does not fit 16 bits.
  return uint32_t{r.ax} * r.bx * r.cx;
}

std::optional<uint16_t> openToRead(Shell& s, std::string_view path) {
  const Result r = openFile(s, path, 0);
  if (r.error != 0) return std::nullopt;
  return r.value;
}

Result openFile(Shell& s, std::string_view path, uint8_t mode) {
  const Regs r = pathCall(s, 0x3D, path, mode);
  return {errorOf(r), r.carry() ? uint16_t(0) : r.ax};
}

// An existing file is cut to zero length. On success the handle is open, and the caller must close
// it.
Result createFile(Shell& s, std::string_view path) {
  const FarPtr at = putText(s, buffer::kPath, path);
  Regs r;
  r.setAh(0x3C);
  r.cx = 0;
  r.ds = at.segment;
  r.dx = at.offset;
  r = dos(s, r);
  return {errorOf(r), r.carry() ? uint16_t(0) : r.ax};
}

namespace {
// Read (3Fh) or write (40h) through the shell's I/O buffer: the bytes moved, 0 on an error.
uint16_t transferBuffer(Shell& s, uint8_t function, uint16_t handle, uint16_t count) {
  Regs r;
  r.setAh(function);
  r.bx = handle;
  // Keeps DOS inside the buffer. A larger request is shortened, so callers have to go by the count
  // returned.
  r.cx = std::min<uint16_t>(count, buffer::kIoBytes);
  r.ds = s.data;
  r.dx = buffer::kIo;
  r = dos(s, r);
  // A read gives 0 both at the end of the file and on an error; callers cannot tell the two apart.
  return r.carry() ? 0 : r.ax;
}
}  // namespace

uint16_t readToBuffer(Shell& s, uint16_t handle, uint16_t count) {
  return transferBuffer(s, 0x3F, handle, count);
}

uint16_t writeFromBuffer(Shell& s, uint16_t handle, uint16_t count) {
  return transferBuffer(s, 0x40, handle, count);
}

void seekTo(Shell& s, uint16_t handle, uint32_t position) {
  Regs r;
  r.ax = 0x4200;
  r.bx = handle;
  // The position is split over CX:DX: 0x00012345 goes as 1 and 0x2345.
  r.cx = uint16_t(position >> 16);
  r.dx = uint16_t(position);
  dos(s, r);
}

void seekToEnd(Shell& s, uint16_t handle) {
  Regs r;
  // AL 2 measures from the end. The offset in CX:DX is not set here, so it rests on a new Regs
  // holding zeros.
  r.ax = 0x4202;
  r.bx = handle;
  dos(s, r);
}

void closeHandle(Shell& s, uint16_t handle) {
  Regs r;
  r.setAh(0x3E);
  r.bx = handle;
  dos(s, r);
}

bool isConsole(Shell& s, uint16_t handle) {
  Regs r;
  r.ax = 0x4400;
  r.bx = handle;
  r = dos(s, r);
  // Bit 7 marks a device, bits 0 and 1 console input and output: 80D3h passes, while 8084h leaves
  // only 80h and fails.
  return !r.carry() && (r.dx & 0x83) == 0x83;  // a device: the console's input and output
}

std::optional<uint16_t> duplicateHandle(Shell& s, uint16_t handle) {
  Regs r;
  r.setAh(0x45);
  r.bx = handle;
  r = dos(s, r);
  if (r.carry()) return std::nullopt;
  return r.ax;
}

// DOS closes `target` first if it is open, then makes it refer to the same file as `handle`.
void forceDuplicate(Shell& s, uint16_t handle, uint16_t target) {
  Regs r;
  r.setAh(0x46);
  r.bx = handle;
  r.cx = target;
  dos(s, r);
}

// No match and a failed search both give an empty result.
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
  // The tail area holds 128 bytes: a length byte, up to 126 characters and the CR, which the
  // length does not count. Anything longer is cut.
  const size_t n = std::min<size_t>(tail.size(), 126);
  const FarPtr tailAt = s.at(buffer::kTail);
  mem.write8(tailAt, uint8_t(n));
  for (size_t i = 0; i < n; ++i) mem.write8(tailAt.plus(uint16_t(1 + i)), uint8_t(tail[i]));
  mem.write8(tailAt.plus(uint16_t(1 + n)), 0x0D);
  const FarPtr block = s.at(buffer::kExecBlock);
  mem.write16(block, 0);  // the environment: a copy of the shell's
  // Three far pointers follow the environment word: the tail at 2 and the two FCBs, taken from the
  // shell's own PSP, at 6 and 10.
  mem.writeFar(block.plus(2), tailAt);
  mem.writeFar(block.plus(6), {s.psp, psp::kFirstFcb});
  mem.writeFar(block.plus(10), {s.psp, psp::kSecondFcb});
  Regs r;
  r.ax = 0x4B00;
  r.ds = program.segment;
  r.dx = program.offset;
  r.es = block.segment;
  r.bx = block.offset;
  r = dos(s, r);
  // Tells only whether the program could be started; how it ended comes from returnCode, to be
  // asked before another program runs.
  return r.carry() ? r.ax : 0;
}

uint16_t returnCode(Shell& s) {
  Regs r;
  r.setAh(0x4D);
  return dos(s, r).ax;
}

}  // namespace machine::shell
