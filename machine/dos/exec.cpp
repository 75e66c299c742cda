/*
 * Runs built-in programs as DOS processes inside conventional memory. The exec path resolves a
 * file, looks for a program name in its first bytes and hands the matching built-in entry to the
 * common launch routine. That routine claims an environment block and a program block, builds the
 * PSP, pushes a process record, sets up the stack and calls the program's main directly, so nested
 * programs nest on the host stack. A program ends by returning from main or by an exception that
 * the launch routine catches. Memory, vectors, stack and interrupt state are then settled before
 * the parent goes on.
 */
#include "machine/dos/exec.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>

#include "machine/dos/errors.h"
#include "machine/dos/files.h"
#include "machine/dos/resolve.h"
#include "machine/machine.h"

namespace machine::dos {
namespace {
// End types fill the high byte of the last return code: a resident end with code 5 is stored as
// 0x0305.
constexpr uint8_t kResidentEnd = 3;

constexpr uint8_t kBreakEnd = 1;

// Clears all 256 bytes first, so fields not written here read as zero. The handle table gets the
// standard five entries and 0xFF for the rest, whatever the parent has open; the handles
// themselves live in the process record.
void buildPsp(Memory& mem, uint16_t pspSegment, uint16_t memoryTop, uint16_t parent,
              uint16_t environment, std::span<const uint8_t> tail) {
  const FarPtr base{pspSegment, 0};
  std::fill_n(mem.at(base), 256, uint8_t{0});
  mem.write8(base, 0xCD);  // INT 20h
  mem.write8(base.plus(1), 0x20);
  mem.write16(base.plus(psp::kMemoryTop), memoryTop);
  mem.write16(base.plus(psp::kParent), parent);
  static constexpr uint8_t kStandardHandles[5] = {1, 1, 1, 0, 2};
  for (uint16_t i = 0; i < 20; ++i) {
    mem.write8(base.plus(uint16_t(psp::kHandleTable + i)), i < 5 ? kStandardHandles[i] : 0xFF);
  }
  mem.write16(base.plus(psp::kEnvironment), environment);
  mem.write8(base.plus(psp::kDosCall), 0xCD);  // INT 21h, RETF
  mem.write8(base.plus(psp::kDosCall + 1), 0x21);
  mem.write8(base.plus(psp::kDosCall + 2), 0xCB);
  for (uint16_t fcb : {psp::kFirstFcb, psp::kSecondFcb}) {
    for (uint16_t i = 1; i <= 11; ++i) mem.write8(base.plus(uint16_t(fcb + i)), ' ');
  }
  const uint8_t length = uint8_t(std::min<size_t>(tail.size(), kMaxTailChars));
  mem.write8(base.plus(psp::kCommandTail), length);
  for (uint16_t i = 0; i < length; ++i) {
    mem.write8(base.plus(uint16_t(psp::kCommandTail + 1 + i)), tail[i]);
  }
  mem.write8(base.plus(uint16_t(psp::kCommandTail + 1 + length)), 0x0D);
}

// The stack starts at the end of the load image, which holds the program's stack space.
void placeStack(Machine& m, uint16_t pspSegment, uint16_t endSegment) {
  const uint16_t image = uint16_t(pspSegment + 0x10);
  // Below 0x1000 paragraphs the byte count fits in SP: an image of 0x200 paragraphs gives SP =
  // 0x2000. From 0x1000 up it would overflow 16 bits, so SS moves to the last 64 KiB instead.
  if (uint16_t(endSegment - image) >= 0x1000) {
    m.cpu().ss = uint16_t(endSegment - 0x1000);
    m.cpu().sp = 0;  // the first push goes to SS:FFFE, just below endSegment
  } else {
    m.cpu().ss = image;
    m.cpu().sp = uint16_t((endSegment - image) * 16);
  }
}
}  // namespace

void terminate(uint8_t code) {
  // Throwing unwinds the program's C++ frames from any call depth, so destructors of its locals
  // run before the launch routine cleans up.
  throw ProgramExit{code, false, 0};
}

void terminateResident(uint8_t code, uint16_t paragraphs) {
  throw ProgramExit{code, true, paragraphs};
}

void terminateByBreak() {
  throw ProgramExit{0, false, 0, true};
}

std::optional<std::vector<uint8_t>> environmentStrings(DosCore& core, uint16_t segment) {
  const Memory& mem = core.m.memory();
  if (segment == 0) {
    const uint16_t running = core.current().psp;
    if (running != 0) segment = mem.read16({running, psp::kEnvironment});
  }
  // Still zero when DOS itself is the caller or the program has no environment: the answer is an
  // empty one.
  if (segment == 0) return std::vector<uint8_t>{0, 0};
  std::vector<uint8_t> strings;
  for (uint16_t i = 0; i < kMaxEnvironmentBytes; ++i) {
    const uint8_t c = mem.read8({segment, i});
    strings.push_back(c);
    // The strings end at an empty one: a NUL at the start or right after another NUL.
    if (c == 0 && (i == 0 || strings[i - 1] == 0)) {
      // An environment that is empty from the start is stored as two NULs, the same form as the
      // default strings.
      if (strings.size() == 1) strings.push_back(0);
      return strings;
    }
  }
  return std::nullopt;
}

uint16_t runProgram(DosCore& core, const ProgramInfo& info, const std::string& path,
                    std::span<const uint8_t> tail, bool shrinkToImage,
                    const ProgramEnvironment* environment) {
  Machine& m = core.m;
  ProgramEnvironment inherited;
  if (environment == nullptr) {
    const auto strings = environmentStrings(core, 0);
    if (!strings) return error::kBadEnvironment;
    inherited.strings = *strings;
    environment = &inherited;
  }
  std::vector<uint8_t> block = environment->strings;
  if (environment->withProgramPath) {
    block.insert(block.end(), {1, 0});
    block.insert(block.end(), path.begin(), path.end());
    block.push_back(0);
  }
  const size_t environmentBytes = std::max<size_t>(block.size(), environment->minimumBytes);
  // Rounds up to whole paragraphs, so the PSP can start right after: 1024 bytes take 64
  // paragraphs, 1025 take 65.
  const uint16_t environmentParagraphs = uint16_t((environmentBytes + 15) / 16);
  const uint32_t needed = environmentParagraphs + 0x10u + info.imageParagraphs;
  const auto free = core.arena.largestFree();
  // Nothing has been claimed or changed yet, so failing here needs no undoing.
  if (!free || free->size() < needed) return error::kInsufficientMemory;
  const uint16_t environmentSegment = free->start;
  const uint16_t pspSegment = uint16_t(environmentSegment + environmentParagraphs);
  // The end of the load image, where the stack goes; blockEnd is the end of what the program owns,
  // which may lie far above it.
  const uint16_t endSegment = uint16_t(free->start + needed);
  const uint16_t blockEnd = shrinkToImage ? endSegment : free->end;
  core.arena.claim({environmentSegment, pspSegment, pspSegment, info.name});
  core.arena.claim({pspSegment, blockEnd, pspSegment, info.name});
  block.resize(size_t(environmentParagraphs) * 16, 0);
  m.memory().copyIn({environmentSegment, 0}, block.data(), block.size());
  // Must be read before the new record is pushed, while current() is still the parent.
  const uint16_t parent = core.current().psp;
  buildPsp(m.memory(), pspSegment, blockEnd, parent, environmentSegment, tail);

  // A child inherits its parent's handles, so redirected output stays redirected.
  ProcessRecord record;
  record.psp = pspSegment;
  record.dta = {pspSegment, psp::kCommandTail};
  record.handles = core.current().handles;
  core.processes.push_back(std::move(record));

  const uint16_t savedSs = m.cpu().ss, savedSp = m.cpu().sp;
  const uint16_t savedCode = m.cpu().codeSegment;
  const bool interruptsWereOn = m.interruptsEnabled();
  placeStack(m, pspSegment, endSegment);
  m.cpu().codeSegment = uint16_t(pspSegment + 0x10);
  m.sti();

  // A program stopped by Ctrl+C gets no chance to unhook its handlers; the vectors it left
  // pointing into its freed memory are put back as they were when it started.
  std::array<FarPtr, 256> vectorsAtStart;
  for (int n = 0; n < 256; ++n) vectorsAtStart[size_t(n)] = m.vector(uint8_t(n));

  ProgramExit exit;
  ProgramLaunch launch{m, pspSegment, endSegment, path};
  try {
    info.main(launch);
  } catch (const ProgramExit& e) {
    exit = e;
  }

  // Must come before the pop, since current() is still the ended program's record.
  closeAllFiles(core.current());
  core.processes.pop_back();
  if (exit.resident) {
    // A resident program keeps what it asked for, within its block; its code there stays.
    const uint16_t keep = std::clamp<uint16_t>(exit.keepParagraphs, kMinResidentParagraphs,
                                               uint16_t(blockEnd - pspSegment));
    core.arena.shrink(pspSegment, keep);
    if (uint16_t(pspSegment + keep) < blockEnd) {
      m.removeCodeInSegments(uint16_t(pspSegment + keep), uint16_t(blockEnd - 1));
    }
  } else {
    if (exit.broken) {
      for (int n = 0; n < 256; ++n) {
        // Compares linear addresses because different segment and offset pairs can name one byte:
        // with a PSP at 0x2000, a vector 1FF0:0200 is 0x20100 and lies inside the block.
        const uint32_t at = m.vector(uint8_t(n)).linear();
        if (at >= uint32_t(pspSegment) * 16 && at < uint32_t(blockEnd) * 16) {
          m.setVector(uint8_t(n), vectorsAtStart[size_t(n)]);
        }
      }
    }
    core.arena.release(pspSegment);
    core.arena.release(environmentSegment);
    m.removeCodeInSegments(pspSegment, uint16_t(blockEnd - 1));
  }
  m.cpu().ss = savedSs;
  m.cpu().sp = savedSp;
  m.cpu().codeSegment = savedCode;
  if (interruptsWereOn) {
    m.sti();
  } else {
    m.cli();
  }
  const uint8_t endType = exit.resident ? kResidentEnd : exit.broken ? kBreakEnd : 0;
  core.lastReturnCode = uint16_t((endType << 8) | exit.code);
  // Zero means the program was run, even if it ended with an error code of its own.
  return 0;
}

uint16_t execProgram(DosCore& core, std::string_view path, std::span<const uint8_t> tail,
                     uint16_t environmentSegment) {
  announcePath(core, path, false);
  const Resolved r = resolveEntry(core, path, error::kFileNotFound);
  if (r.error != 0) return r.error;
  if (r.device) return error::kAccessDenied;
  if (!r.entry) return error::kFileNotFound;
  if (r.entry->isDirectory) return error::kAccessDenied;
  const UniqueFd fd = openHostFile(r.drive->tree, r.entry->location, O_RDONLY);
  if (!fd) return error::kAccessDenied;
  std::vector<uint8_t> image(kProgramFileBytesRead);
  const ssize_t got = ::pread(fd.get(), image.data(), image.size(), 0);
  // Cuts the buffer to the bytes read, so the name search sees no padding; a failed read leaves it
  // empty.
  image.resize(got > 0 ? size_t(got) : 0);
  const auto name = programNameInImage(image);
  if (!name) return error::kInvalidFormat;
  const ProgramInfo* info = core.m.programs().find(*name);
  if (info == nullptr) return error::kInvalidFormat;
  // Taken while the caller is still the running program, so segment 0 finds the caller's
  // environment.
  const auto strings = environmentStrings(core, environmentSegment);
  if (!strings) return error::kBadEnvironment;
  ProgramEnvironment environment;
  environment.strings = *strings;
  return runProgram(core, *info, fullPathText(r.path), tail, false, &environment);
}

}  // namespace machine::dos
