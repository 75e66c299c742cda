// INT 21h: the registers of each function as on MS-DOS.
#include "machine/dos/calendar.h"
#include "machine/dos/console.h"
#include "machine/dos/directories.h"
#include "machine/dos/disk.h"
#include "machine/dos/errors.h"
#include "machine/dos/exec.h"
#include "machine/dos/files.h"
#include "machine/dos/find.h"
#include "machine/dos/services.h"
#include "machine/machine.h"

namespace machine::dos {
namespace {
// Caps a '$' string at 65535 bytes, so with DX = 0 the scan covers offsets 0 to FFFEh.
constexpr uint16_t kMaxDisplayString = 0xFFFF;
constexpr uint8_t kCtrlC = 0x03;

// Touches only the carry flag, so results already placed in the registers stay as they are.
void succeed(Regs& r) {
  r.setCarry(false);
}

// Replaces AX with the error code; whatever the function had in AX is gone, the other registers
// keep their values.
void fail(Regs& r, uint16_t code) {
  r.ax = code;
  r.setCarry(true);
}

// 0 success, else the error, as CF and AX.
void finish(Regs& r, uint16_t code) {
  if (code == 0) {
    succeed(r);
  } else {
    fail(r, code);
  }
}

// Only the low 16 bits of the value reach AX. A result that needs 32 bits, such as the file
// position of 42h, has to be split by its own case instead.
void finishWithValue(Regs& r, const Outcome& o) {
  if (o.error != 0) return fail(r, o.error);
  r.ax = uint16_t(o.value);
  succeed(r);
}

// Empty when no NUL turns up within the limit of readAsciiz. Callers must test for that before
// using the path.
std::optional<std::string> pathAt(DosCore& core, uint16_t segment, uint16_t offset) {
  return readAsciiz(core.m.memory(), {segment, offset});
}

// Runs a function on the ASCIIZ path at DS:DX; a path with no NUL in 128 bytes is not found.
template <typename F>
void withPath(DosCore& core, Regs& r, F&& f) {
  const auto path = pathAt(core, r.ds, r.dx);
  if (!path) return fail(r, error::kPathNotFound);
  f(*path);
}

// Console output of the character functions goes to standard output, so it can be redirected.
void writeStandardOutput(DosCore& core, std::span<const uint8_t> bytes) {
  // Handle 1 is looked up on each write, so a program that redirects it between two calls gets the
  // new target at once.
  if (isConsoleHandle(core, 1)) return writeToConsole(core.m, bytes);
  writeBytes(core, 1, bytes);
}

// Collects the text first and writes it in one piece, without the '$'. The registers are only read
// here; dosFunction sets AL afterwards.
void displayString(DosCore& core, const Regs& r) {
  const Memory& mem = core.m.memory();
  std::vector<uint8_t> bytes;
  // A string without '$' ends at the end of its segment instead of running on for ever.
  for (uint32_t i = 0; i < kMaxDisplayString && uint32_t(r.dx) + i <= 0xFFFF; ++i) {
    const uint8_t c = mem.read8({r.ds, uint16_t(r.dx + i)});
    if (c == '$') break;
    bytes.push_back(c);
  }
  writeStandardOutput(core, bytes);
}

// Ctrl+C waiting in the keyboard buffer, or Ctrl+Break seen by INT 1Bh: DOS takes the waiting
// keys, shows ^C and issues INT 23h. A handler returning with carry set asks for the program
// to end; otherwise the call goes on.
void checkBreak(DosCore& core) {
  Machine& m = core.m;
  // The key is only peeked at, so an ordinary key stays in the buffer for the function that
  // follows. The low byte is the character; only the first waiting key is examined.
  const auto waiting = peekKeyFromBios(m);
  if (!core.breakFlag && !(waiting && uint8_t(*waiting) == kCtrlC)) return;
  // Cleared, and the buffer emptied, before INT 23h is issued: a handler that itself calls a
  // console function would otherwise meet the same break again.
  core.breakFlag = false;
  while (keyWaiting(m)) readKeyFromBios(m);
  writeToConsole(m, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("^C\r\n"), 4));
  // The handler gets a fresh register set and only its carry flag is looked at. Restoring the
  // saved registers matters because dosFunction has yet to read AH and the arguments from them.
  const Regs saved = m.regs();
  const Regs after = m.interrupt(0x23, Regs{});
  m.regs() = saved;
  if (after.carry()) terminateByBreak();
}

// Function 4Bh, for AL = 0 (load and run) only. ES:BX points to the parameter block: the
// environment segment in its first word, then at +2 the far pointer to the command tail.
void execute(DosCore& core, Regs& r) {
  if (r.al() != 0) return fail(r, error::kInvalidFunction);
  const auto path = pathAt(core, r.ds, r.dx);
  if (!path) return fail(r, error::kPathNotFound);
  const Memory& mem = core.m.memory();
  const FarPtr tailAt = mem.readFar({r.es, uint16_t(r.bx + 2)});
  // The tail starts with its length byte and the characters follow from offset 1. The length is
  // limited to kMaxTailChars, so a larger count in guest memory cannot make the copy longer than
  // that.
  const uint8_t length = std::min<uint8_t>(mem.read8(tailAt), kMaxTailChars);
  std::vector<uint8_t> tail(length);
  for (uint16_t i = 0; i < length; ++i) tail[i] = mem.read8(tailAt.plus(uint16_t(1 + i)));
  const uint16_t environment = mem.read16({r.es, r.bx});
  // r refers to the machine's live registers, which the called program uses too. Putting the copy
  // back before finish means the caller sees only AX and carry changed.
  const Regs saved = r;
  const uint16_t code = execProgram(core, *path, tail, environment);
  r = saved;
  finish(r, code);
}

// DL is 0 for the current drive, otherwise 1 for A:, so DL = 3 becomes index 2, C:. An unknown
// drive is reported by AX = FFFFh, not by carry.
void freeDiskSpace(DosCore& core, Regs& r) {
  const uint8_t index = r.dl() == 0 ? core.currentDrive : uint8_t(r.dl() - 1);
  DriveState* drive = core.drive(index);
  if (drive == nullptr) {
    r.ax = 0xFFFF;
    return;
  }
  diskActivity(core, index, false);
  const DiskSpace space = diskSpace(*drive);
  // Programs multiply these: AX * CX * BX is the free space in bytes and AX * CX * DX the total.
  r.ax = kSectorsPerCluster;
  r.bx = space.freeClusters;
  r.cx = kBytesPerSector;
  r.dx = space.totalClusters;
}

void getCurrentDirectory(DosCore& core, Regs& r) {
  std::string text;
  const Outcome o = currentDirectory(core, r.dl(), text);
  if (o.error != 0) return fail(r, o.error);
  Memory& mem = core.m.memory();
  // All 64 bytes at DS:SI are written, the rest filled with zeros, so the caller's buffer must be
  // that large. A path of 63 characters still gets its NUL.
  for (uint16_t i = 0; i < 64; ++i) {
    mem.write8({r.ds, uint16_t(r.si + i)}, i < text.size() ? uint8_t(text[i]) : 0);
  }
  r.ax = 0x0100;  // as MS-DOS leaves it
  succeed(r);
}

// The old name is at DS:DX and the new one at ES:DI. Both are read before renameFile is called, so
// an unterminated one changes nothing.
void rename(DosCore& core, Regs& r) {
  const auto from = pathAt(core, r.ds, r.dx);
  const auto to = pathAt(core, r.es, r.di);
  if (!from || !to) return fail(r, error::kPathNotFound);
  finish(r, renameFile(core, *from, *to));
}

// AL = 0 reads the attributes into CX, with a copy in AX; AL = 1 sets them from CX. The path is
// read first, so an unterminated path gives "path not found" even with an invalid AL.
void attributes(DosCore& core, Regs& r) {
  withPath(core, r, [&](const std::string& path) {
    if (r.al() == 0) {
      const Outcome o = getAttributes(core, path);
      if (o.error != 0) return fail(r, o.error);
      r.cx = uint16_t(o.value);
      r.ax = uint16_t(o.value);
      return succeed(r);
    }
    if (r.al() == 1) return finish(r, setAttributes(core, path, r.cx));
    fail(r, error::kInvalidFunction);
  });
}

// Function 60h: the full form of a path, "C:\VORNA\????????.???" for "\VORNA\*.*".
void trueName(DosCore& core, Regs& r) {
  const auto text = pathAt(core, r.ds, r.si);
  if (!text) return fail(r, error::kPathNotFound);
  // Only the text is worked on: the drive must exist, but the directories and the file need not. A
  // relative path gets the current directory in front, and '*' has become '?' by the time the text
  // is built.
  const ParsedPath parsed = parsePath(*text, core.pathRequest(true, error::kPathNotFound));
  if (parsed.error != 0) return fail(r, parsed.error);
  const std::string full = fullPathText(parsed.path);
  Memory& mem = core.m.memory();
  // Writes the full kMaxPathBytes at ES:DI, zeros after the text, whatever the length of the path.
  for (uint16_t i = 0; i < kMaxPathBytes; ++i) {
    mem.write8({r.es, uint16_t(r.di + i)}, i < full.size() ? uint8_t(full[i]) : 0);
  }
  succeed(r);
}

void getDate(DosCore& core, Regs& r) {
  // Called for its effect on core, as the tick count is not used; it has to come before the date
  // fields are read.
  ticksToday(core);
  // Days since Tuesday 1 January 1980 give the weekday.
  uint32_t days = 0;
  // Dividing by 4 is enough for leap years up to 2099, since 2000 was one; setDate accepts no
  // later year.
  for (uint16_t y = 1980; y < core.year; ++y) days += (y % 4 == 0) ? 366 : 365;
  for (uint8_t mo = 1; mo < core.month; ++mo) days += daysInMonth(core.year, mo);
  days += uint32_t(core.day - 1);
  // 0 is Sunday, so day 0, a Tuesday, needs the 2. For 1 March 1980 days is 31 + 29 + 0 = 60 and
  // (60 + 2) % 7 = 6, Saturday.
  r.setAl(uint8_t((days + 2) % 7));
  r.cx = core.year;
  r.setDh(core.month);
  r.setDl(core.day);
}

void setDate(DosCore& core, Regs& r) {
  const uint16_t year = r.cx;
  const uint8_t month = r.dh(), day = r.dl();
  // The month is tested before daysInMonth is called with it. A refused date gives AL = FFh and
  // leaves the stored one unchanged.
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 ||
      day > daysInMonth(year, month)) {
    r.setAl(0xFF);
    return;
  }
  core.year = year;
  core.month = month;
  core.day = day;
  r.setAl(0);
}

void getTime(DosCore& core, Regs& r) {
  // Scales ticks, 1573040 to a day, to hundredths of a second, 8640000 to a day. 786520 ticks give
  // 4320000, which is 12:00:00.00. The product exceeds 32 bits, hence the 64-bit type.
  const uint64_t hundredths = uint64_t(ticksToday(core)) * 8640000 / 1573040;
  r.setCh(uint8_t(hundredths / 360000));
  r.setCl(uint8_t(hundredths / 6000 % 60));
  r.setDh(uint8_t(hundredths / 100 % 60));
  r.setDl(uint8_t(hundredths % 100));
}

// The reverse of getTime: CH, CL, DH and DL hold hours, minutes, seconds and hundredths. A value
// out of range gives AL = FFh and the clock is left alone.
void setTime(DosCore& core, Regs& r) {
  if (r.ch() > 23 || r.cl() > 59 || r.dh() > 59 || r.dl() > 99) {
    r.setAl(0xFF);
    return;
  }
  const uint64_t hundredths =
      uint64_t(r.ch()) * 360000 + uint64_t(r.cl()) * 6000 + uint64_t(r.dh()) * 100 + r.dl();
  // Rounds down, so 23:59:59.99 gives 1573039, still below a full day. A time read back can be a
  // few hundredths earlier than the one set, as a tick lasts about 5.5 hundredths.
  const uint32_t ticks = uint32_t(hundredths * 1573040 / 8640000);
  Machine& m = core.m;
  // INT 1Ah function 01h takes the tick count in CX:DX; noon is 000C:0058. The caller's CX and DX
  // hold the time it passed, so they are restored and only AL changes.
  const Regs saved = m.regs();
  Regs set;
  set.setAh(0x01);
  set.cx = uint16_t(ticks >> 16);
  set.dx = uint16_t(ticks);
  m.interrupt(0x1A, set);
  m.regs() = saved;
  m.regs().setAl(0);
}

// Character input; with `checked`, Ctrl+C read from the keyboard is a break, as DOS 01h and
// 08h treat it (07h hands it over).
void characterInput(DosCore& core, Regs& r, bool echo, bool checked) {
  for (;;) {
    if (checked) checkBreak(core);
    const uint8_t c = uint8_t(readKeyFromBios(core.m));
    if (checked && c == kCtrlC) {
      // Setting the flag and going round again leaves the break to checkBreak. If its handler lets
      // the program go on, the loop waits for another key and the Ctrl+C is neither echoed nor
      // returned.
      core.breakFlag = true;
      continue;
    }
    if (echo) writeStandardOutput(core, std::span<const uint8_t>(&c, 1));
    r.setAl(c);
    return;
  }
}

// Picks the functions that check for a break before they start. 07h is left out because it must
// deliver Ctrl+C as a character; 3Fh and 40h count only when the handle in BX is the console.
bool isConsoleFunction(const Regs& r, DosCore& core) {
  const uint8_t f = r.ah();
  if (f == 0x01 || f == 0x02 || f == 0x08 || f == 0x09 || f == 0x0A || f == 0x0B) return true;
  return (f == 0x3F || f == 0x40) && isConsoleHandle(core, r.bx);
}
}  // namespace

// Works on the live registers, so what a case stores in r is what the program gets back. The break
// check comes first, before any part of the function has been carried out.
void dosFunction(DosCore& core) {
  Machine& m = core.m;
  m.sti();  // DOS runs its services with interrupts enabled
  if (isConsoleFunction(m.regs(), core)) checkBreak(core);
  Regs& r = m.regs();
  switch (r.ah()) {
    case 0x01:
      return characterInput(core, r, true, true);
    case 0x02: {
      const uint8_t c = r.dl();
      writeStandardOutput(core, std::span<const uint8_t>(&c, 1));
      r.setAl(c);
      return;
    }
    case 0x07:
      return characterInput(core, r, false, false);
    case 0x08:
      return characterInput(core, r, false, true);
    case 0x09:
      displayString(core, r);
      r.setAl('$');
      return;
    case 0x0B:
      // Only reports whether a key waits; the key stays in the buffer for a later read.
      r.setAl(keyWaiting(m) ? 0xFF : 0x00);
      return;
    case 0x0E:
      // An unknown drive is ignored without an error. AL gets the drive count either way, so a
      // program learns of the refusal by asking with 19h.
      if (core.drive(r.dl()) != nullptr) core.currentDrive = r.dl();
      r.setAl(core.logicalDrives());
      return;
    case 0x19:
      r.setAl(core.currentDrive);
      return;
    case 0x1A:
      // The transfer address belongs to the running program, not to DOS as a whole.
      core.current().dta = {r.ds, r.dx};
      return;
    case 0x25:
      m.setVector(r.al(), {r.ds, r.dx});
      return;
    case 0x2A:
      return getDate(core, r);
    case 0x2B:
      return setDate(core, r);
    case 0x2C:
      return getTime(core, r);
    case 0x2D:
      return setTime(core, r);
    case 0x2F: {
      const FarPtr dta = core.current().dta;
      r.es = dta.segment;
      r.bx = dta.offset;
      return;
    }
    case 0x30:
      // The major version goes in AL and the minor in AH, so 5.0 is 0005h.
      r.ax = 0x0005;  // version 5.0
      r.bx = 0;
      r.cx = 0;
      return;
    case 0x31:
      return terminateResident(r.al(), r.dx);
    case 0x35: {
      const FarPtr v = m.vector(r.al());
      r.es = v.segment;
      r.bx = v.offset;
      return;
    }
    case 0x36:
      return freeDiskSpace(core, r);
    case 0x39:
      return withPath(core, r, [&](auto& p) { finish(r, makeDirectory(core, p)); });
    case 0x3A:
      return withPath(core, r, [&](auto& p) { finish(r, removeDirectory(core, p)); });
    case 0x3B:
      return withPath(core, r, [&](auto& p) { finish(r, changeDirectory(core, p)); });
    case 0x3C:
      return withPath(core, r, [&](auto& p) { finishWithValue(r, createFile(core, p, r.cx)); });
    case 0x3D:
      return withPath(core, r, [&](auto& p) { finishWithValue(r, openFile(core, p, r.al())); });
    case 0x3E:
      return finishWithValue(r, closeFile(core, r.bx));
    case 0x3F:
      return finishWithValue(r, readFile(core, r.bx, {r.ds, r.dx}, r.cx));
    case 0x40:
      return finishWithValue(r, writeFile(core, r.bx, {r.ds, r.dx}, r.cx));
    case 0x41:
      return withPath(core, r, [&](auto& p) { finish(r, deleteFile(core, p)); });
    case 0x42: {
      // CX:DX form one 32-bit offset: CX = 1, DX = 2 is 65538. The new position comes back in
      // DX:AX, halved the same way.
      const Outcome o = seekFile(core, r.bx, r.al(), (uint32_t{r.cx} << 16) | r.dx);
      if (o.error != 0) return fail(r, o.error);
      r.dx = uint16_t(o.value >> 16);
      r.ax = uint16_t(o.value);
      return succeed(r);
    }
    case 0x43:
      return attributes(core, r);
    case 0x44: {
      // Only "get device information": what a handle leads to.
      if (r.al() != 0x00) return fail(r, error::kInvalidFunction);
      const Outcome info = deviceInformation(core, r.bx);
      // DX is written only on success; finishWithValue then puts the same value in AX.
      if (info.error == 0) r.dx = uint16_t(info.value);
      return finishWithValue(r, info);
    }
    case 0x45:
      return finishWithValue(r, duplicateHandle(core, r.bx));
    case 0x46:
      return finishWithValue(r, forceDuplicate(core, r.bx, r.cx));
    case 0x47:
      return getCurrentDirectory(core, r);
    case 0x4B:
      return execute(core, r);
    case 0x4C:
      return terminate(r.al());
    case 0x4D:
      // The code is handed out once, as DOS does.
      r.ax = core.lastReturnCode;
      core.lastReturnCode = 0;
      return;
    case 0x4E:
      return withPath(core, r, [&](auto& p) { finish(r, findFirst(core, p, r.cx)); });
    case 0x4F:
      return finish(r, findNext(core));
    case 0x51:
    case 0x62:
      r.bx = core.current().psp;
      return;
    case 0x56:
      return rename(core, r);
    case 0x60:
      return trueName(core, r);
    default:
      return fail(r, error::kInvalidFunction);
  }
}

// The placed handlers keep a pointer to core, so core must outlive their use by the machine.
void installDosServices(DosCore& core) {
  Machine& m = core.m;
  DosCore* k = &core;
  m.setVector(0x20, m.placeCode(kTerminateEntry, [](Machine&) { terminate(0); }));
  m.setVector(0x21, m.placeCode(kFunctionEntry, [k](Machine&) { dosFunction(*k); }));
  // This vector is only an address to hold, so no code is placed there.
  m.setVector(0x22, kTerminateAddress);
  // Ctrl+Break: the BIOS calls INT 1Bh; DOS notes it and acts at its next check.
  m.setVector(0x1B, m.placeCode(kBiosBreakEntry, [k](Machine&) { k->breakFlag = true; }));
  // With no handler of its own a program ends on Ctrl+C.
  m.setVector(0x23, m.placeCode(kBreakEntry, [](Machine& mm) { mm.regs().setCarry(true); }));
  // AL = 3 is the answer "fail" to a critical error.
  m.setVector(0x24, m.placeCode(kCriticalErrorEntry, [](Machine& mm) { mm.regs().setAl(3); }));
  // INT 25h and 26h do not pass through dosFunction, so they enable interrupts themselves.
  m.setVector(0x25, m.placeCode(kAbsoluteReadEntry, [k](Machine& mm) {
    mm.sti();
    absoluteRead(*k);
  }));
  m.setVector(0x26, m.placeCode(kAbsoluteWriteEntry, [k](Machine& mm) {
    mm.sti();
    absoluteWrite(*k);
  }));
  // Rounds bytes up to 16-byte paragraphs, the unit terminateResident gets from 31h too: 257 bytes
  // become 17. DX = FFFFh gives 4096, as the sum is made in 32 bits.
  m.setVector(0x27, m.placeCode(kStayResidentEntry, [](Machine& mm) {
    // DX: bytes from the PSP to keep.
    terminateResident(0, uint16_t((uint32_t{mm.regs().dx} + 15) / 16));
  }));
}

}  // namespace machine::dos
