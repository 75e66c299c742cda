#pragma once
// The DOS and BIOS calls the shell makes, with its buffers in guest memory.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "machine/cpu.h"
#include "machine/shell/state.h"

namespace machine::shell {

Regs dos(Shell& s, Regs r);
Regs bios(Shell& s, uint8_t vector, Regs r);

// Text to standard output (the console unless redirected), bytes as given.
void print(Shell& s, std::string_view text);
void printTo(Shell& s, uint16_t handle, std::string_view text);
void printLine(Shell& s, std::string_view text);  // then CR LF
uint8_t cursorColumn(Shell& s);
// Starts a new line unless the cursor is at the start of one.
void startLine(Shell& s);
// Waits for a key: character in the low byte, scan code in the high byte.
uint16_t readKey(Shell& s);
// Lets DOS look for Ctrl+C / Ctrl+Break (console status); a break reaching the shell throws
// ShellBreak from inside this call.
void pollBreak(Shell& s);

uint8_t currentDrive(Shell& s);             // 0 = A:
bool selectDrive(Shell& s, uint8_t drive);  // false when it does not exist
std::optional<std::string> currentDirectory(Shell& s, uint8_t drive);  // "C:\VORNA"
uint16_t changeDirectory(Shell& s, std::string_view path);
uint16_t makeDirectory(Shell& s, std::string_view path);
uint16_t removeDirectory(Shell& s, std::string_view path);
uint16_t deleteFile(Shell& s, std::string_view path);
uint16_t renameFile(Shell& s, std::string_view from, std::string_view to);
std::optional<uint8_t> attributes(Shell& s, std::string_view path);
uint16_t setAttributes(Shell& s, std::string_view path, uint8_t attributes);
std::optional<std::string> trueName(Shell& s, std::string_view path);
std::optional<uint32_t> freeBytes(Shell& s, uint8_t drive);  // drive 0 = A:

// An error code (0 success) and a handle or count.
struct Result {
  uint16_t error = 0;
  uint16_t value = 0;
};
std::optional<uint16_t> openToRead(Shell& s, std::string_view path);
Result openFile(Shell& s, std::string_view path, uint8_t mode);
Result createFile(Shell& s, std::string_view path);
// Reads up to `count` bytes into the I/O buffer; the number read.
uint16_t readToBuffer(Shell& s, uint16_t handle, uint16_t count);
// Writes `count` bytes from the I/O buffer; the number written.
uint16_t writeFromBuffer(Shell& s, uint16_t handle, uint16_t count);
void seekTo(Shell& s, uint16_t handle, uint32_t position);
void seekToEnd(Shell& s, uint16_t handle);
void closeHandle(Shell& s, uint16_t handle);
// The handle is the console (CON): the keyboard, which gives nothing through handle reads, and
// the screen.
bool isConsole(Shell& s, uint16_t handle);
std::optional<uint16_t> duplicateHandle(Shell& s, uint16_t handle);
void forceDuplicate(Shell& s, uint16_t handle, uint16_t target);

struct FoundEntry {
  std::string name;  // "NAME.EXT"
  uint8_t attributes;
  uint32_t size;
  uint16_t date;
  uint16_t time;
};
std::optional<FoundEntry> findFirst(Shell& s, std::string_view pattern, uint16_t attributes);
std::optional<FoundEntry> findNext(Shell& s);

// Runs a program file with the command tail as typed (its characters after the name).
uint16_t execute(Shell& s, std::string_view path, std::string_view tail);
// Function 4Dh: AH how the program ended (1: Ctrl+C), AL its code.
uint16_t returnCode(Shell& s);

}  // namespace machine::shell
