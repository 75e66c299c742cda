#pragma once
// The DOS, BIOS and VGA services the package's programs call, named as the programs use them.
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/process.h"

namespace platform {

// --- Start and end of the ordinary programs (setup, installer, demo).
// Mode 3, command tail copy, allocation mark, saved vectors: what runs before main.
void startOrdinaryProgram(Process& p);
// Vectors back, speaker off and timer reset, text mode 3, exit code 0.
[[noreturn]] void exitProgram(Process& p);
// Copies the command tail from the PSP into p.commandTail (length byte, then the characters).
void copyCommandTail(Process& p);
// "Not enough memory." in text mode, a key, exitProgram.
[[noreturn]] void outOfMemory(Process& p);
// Port 61h bits 0 and 1 cleared, timer channel 0 reloaded with divisor FFFFh.
void speakerOff(Process& p);

// How a package program starts: the one call its ProgramEntry's main makes. State is the
// program's own state type, Process or one derived from it (kit::Program for a program that
// draws texts and menus, or the program's own record on top of that); it is built on the
// launch, started, handed to main, and every way out of main ends through exitProgram.
//   return {"DEMO", imageParagraphs, [](const platform::Launch& launch) {
//             platform::runOrdinaryProgram<kit::Program>(launch, demoMain);
//           }};
template <typename State, typename Main>
requires std::derived_from<State, Process> && std::invocable<Main&, State&>
void runOrdinaryProgram(const Launch& launch, Main&& main) {
  State p{launch};
  startOrdinaryProgram(p);
  main(p);
  exitProgram(p);
}

// --- Video.
void setGraphicsMode(Process& p);
void setTextMode(Process& p);
void setVideoMode(Process& p, uint8_t mode);
struct VideoState {
  uint8_t mode;
  uint8_t page;
};
VideoState getVideoMode(Process& p);
uint16_t getCursor(Process& p, uint8_t page);  // row in the high byte, column in the low
void setCursor(Process& p, uint8_t page, uint8_t row, uint8_t col);
// BIOS write string at (row, col) of page 0 with one attribute; the cursor does not move.
void writeTextLine(Process& p, uint8_t row, uint8_t col, uint8_t attribute, std::string_view text);

// --- Ports.
uint8_t inPort(Process& p, uint16_t port);
void outPort(Process& p, uint16_t port, uint8_t value);

// --- Keyboard: both store the key's scan code and character in the key state.
void readKey(Process& p);
void pollKey(Process& p);
// p.pc.spend(drawingNanos), then pollKey: the drawing just done and the poll after it, spent
// as one sum where nothing falls due between them.
void pollKeyAfter(Process& p, uint64_t drawingNanos);

// --- Time.
void delayMs(Process& p, uint16_t ms);
void biosWait(Process& p, uint16_t high, uint16_t low);  // microseconds, high:low words
uint32_t tickCount(Process& p);                          // BIOS ticks since midnight

// --- Files. Failures bring up the file error screen; results are then 0.
enum class SeekFrom : uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };
uint16_t createFile(Process& p, const char* name);
uint16_t openFile(Process& p, const char* name);  // read and write access
uint16_t readFile(Process& p, uint16_t handle, FarPtr buffer, uint16_t count);
uint16_t writeFile(Process& p, uint16_t handle, FarPtr buffer, uint16_t count);
// The same through the transfer area, for buffers in the program's host-side state.
uint16_t readFile(Process& p, uint16_t handle, std::span<uint8_t> buffer);
uint16_t writeFile(Process& p, uint16_t handle, std::span<const uint8_t> buffer);
void closeFile(Process& p, uint16_t handle);
uint32_t seekFile(Process& p, uint16_t handle, int32_t position, SeekFrom from);
uint16_t findFirst(Process& p, const char* pattern);  // 0 when a match exists
void deleteFile(Process& p, const char* name);
void renameFile(Process& p, const char* from, const char* to);

// --- Drives and directories.
uint8_t currentDrive(Process& p);  // 0 = A:
void selectDrive(Process& p, uint8_t drive);
std::string currentDirectory(Process& p);  // "C:\" then the path without a leading backslash
uint16_t changeDirectory(Process& p, const char* path);  // 0, or the DOS error code
uint16_t makeDirectory(Process& p, const char* path);    // 0, or the DOS error code
// Free clusters of drive (1 = A:), or 0 when its sector 0 cannot be read or it is invalid.
uint16_t freeClusters(Process& p, uint8_t drive);

// --- Vectors and the resident saver's DOS calls.
FarPtr getVector(Process& p, uint8_t n);
void setVector(Process& p, uint8_t n, FarPtr handler);  // with interrupts disabled around it
void displayString(Process& p, std::string_view text);  // DOS display string: up to the '$'
[[noreturn]] void terminate(Process& p, uint8_t code);
[[noreturn]] void terminateResident(Process& p, uint16_t paragraphs);
[[noreturn]] void reboot(Process& p);

}  // namespace platform
