#pragma once
// The state one running program owns: key state, random seed, allocation mark, file error flag,
// command tail buffer and its place in memory. Every platform service takes it first.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/seam.h"

namespace platform {

// The scan codes the programs look at: the PC keyboard's make codes.
constexpr uint8_t kScanEsc = 0x01, kScanEnter = 0x1C, kScanSpace = 0x39, kScanUp = 0x48,
                  kScanDown = 0x50, kScanLeft = 0x4B, kScanRight = 0x4D, kScanY = 0x15;

// What DOS hands a program it has loaded, as the target sees it.
struct Launch {
  Target target;
  uint16_t psp;           // program segment prefix; the load image follows at psp + 10h
  uint16_t endSegment;    // first paragraph after the program (its image and stack)
  std::string_view path;  // the full DOS path it was run by
  // Where the program's static data goes (reserveStatic), up to endSegment: its load image
  // from psp + 10h in vornapc, where the image holds no code; on a real PC the paragraphs
  // after the executable's data group.
  uint16_t staticSegment;
};

// A package program as the targets know it: its name on disk, its load image with data and
// stack (without the PSP), and its main, which returns for exit code 0.
struct ProgramEntry {
  std::string_view name;
  uint16_t imageParagraphs;
  void (*main)(const Launch&);
};

// Names the constructor for code that runs later inside a program's resident image.
struct OverResidentImage {};

struct Process {
  explicit Process(const Launch& launch);
  // Interrupt-time code of a program that stayed resident: the image is kept as start-up left
  // it, so the buffers are where start-up put them and nothing is reserved or cleared again.
  Process(Target target, uint16_t psp, uint16_t endSegment, OverResidentImage);

  Target pc;            // the PC the program runs on: its memory, interrupts, ports and time
  uint16_t psp;         // program segment prefix
  uint16_t endSegment;  // first paragraph after the program's image and stack

  // Key state: set by readKey and pollKey, cleared by the programs themselves.
  uint8_t lastScanCode = 0;
  uint8_t lastKeyChar = 0;
  // Random seed of randomIn.
  uint16_t randomSeed = 0;
  // Allocation mark: first free paragraph of the image memory (set at start-up).
  uint16_t allocationMark = 0;
  // While set, file reads and writes are skipped; the next create or open clears it.
  bool fileErrorFlag = false;
  // The command tail as DOS gave it: length byte, then that many characters; zeros beyond.
  std::array<uint8_t, 128> commandTail{};

  // Vectors saved at start-up and put back by exitProgram.
  FarPtr savedKeyboardVector{};
  FarPtr savedTickVector{};

  // Static data of the program, laid out in its load image from psp + 10h upward.
  uint16_t dataSegment = 0;
  uint32_t dataUsed = 0;  // bytes of the load image handed out so far
  FarPtr requestArea{};   // 256 bytes: file names passed to DOS (two of 128 for rename)
  FarPtr transferArea{};  // 512 bytes: host buffers pass through here to DOS
  std::array<std::array<char, 16>, 20> handleNames{};  // name each open handle came from
};

// Static storage inside the program's load image (paragraph aligned, zero filled).
FarPtr reserveStatic(Process& p, uint32_t bytes);
// A constant table placed in the program's load image.
FarPtr placeConstant(Process& p, std::span<const uint8_t> bytes);

}  // namespace platform
