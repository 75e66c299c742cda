// DOS file operations and the file error screen.
#include <algorithm>
#include <cstring>

#include "platform/dos_call.h"
#include "platform/services.h"

namespace platform {

namespace {
constexpr uint16_t kNoHandle = 0xFFFF;
constexpr uint16_t kNameBytes = 128;
constexpr uint8_t kRead = 0x3F, kWrite = 0x40;

FarPtr putName(Process& p, const char* name, uint16_t slot = 0) {
  return putAsciiz(p, p.requestArea.plus(uint16_t(slot * kNameBytes)),
                   std::string_view(name, strnlen(name, kNameBytes)), kNameBytes);
}

// Requests on a handle carry no file name; the screen shows the name the handle was opened
// with, which is what a user can act on.
FarPtr putHandleName(Process& p, uint16_t handle) {
  const char* name = handle < p.handleNames.size() ? p.handleNames[handle].data() : "";
  return putName(p, name);
}

void rememberName(Process& p, uint16_t handle, const char* name) {
  if (handle >= p.handleNames.size()) return;
  auto& slot = p.handleNames[handle];
  slot.fill(0);
  std::strncpy(slot.data(), name, slot.size() - 1);
}

// Three lines in the current video mode; Y goes on with file work skipped, any other key ends.
void fileError(Process& p, FarPtr name) {
  std::string quoted = "File\"";
  for (uint16_t i = 0; i < 10; ++i) quoted.push_back(char(p.pc.read8(name.plus(i))));
  quoted.push_back('"');
  writeTextLine(p, 0, 0, 2, "File i/o ERROR !");
  writeTextLine(p, 1, 0, 2, quoted);
  writeTextLine(p, 2, 0, 2, "Continue ? (Y/N)");
  setVector(p, 0x09, p.savedKeyboardVector);
  readKey(p);
  if (p.lastScanCode != kScanY) exitProgram(p);
  p.fileErrorFlag = true;
  p.lastScanCode = 0;
}

uint16_t openOrCreate(Process& p, const char* name, bool create) {
  speakerOff(p);
  p.fileErrorFlag = false;
  const FarPtr at = putName(p, name);
  Regs r;
  r.setAh(create ? 0x3C : 0x3D);
  if (create) {
    r.cx = 0;  // normal attribute
  } else {
    r.setAl(0x02);  // read and write
  }
  r.ds = at.segment;
  r.dx = at.offset;
  r = dosCall(p, r);
  if (r.carry()) {
    fileError(p, at);
    return kNoHandle;
  }
  rememberName(p, r.ax, name);
  return r.ax;
}

uint16_t transfer(Process& p, uint8_t function, uint16_t handle, FarPtr buffer, uint16_t count) {
  // While the flag is set, reads and writes do nothing and report 0 bytes.
  if (p.fileErrorFlag) return 0;
  Regs r;
  r.setAh(function);
  r.bx = handle;
  r.cx = count;
  r.ds = buffer.segment;
  r.dx = buffer.offset;
  r = dosCall(p, r);
  if (r.carry()) {
    fileError(p, putHandleName(p, handle));
    return 0;
  }
  // DOS reports a full disk as a short write, not as an error; the program would go on as if
  // the file were whole, so it is a failed write like any other.
  if (function == kWrite && r.ax < count) {
    fileError(p, putHandleName(p, handle));
    return r.ax;
  }
  return r.ax;
}

void nameCall(Process& p, uint8_t function, const char* name, const char* second = nullptr) {
  const FarPtr at = putName(p, name);
  Regs r;
  r.setAh(function);
  r.ds = at.segment;
  r.dx = at.offset;
  if (second != nullptr) {
    const FarPtr to = putName(p, second, 1);
    r.es = to.segment;
    r.di = to.offset;
  }
  r = dosCall(p, r);
  if (r.carry()) fileError(p, putName(p, name));
}
}  // namespace

uint16_t createFile(Process& p, const char* name) {
  return openOrCreate(p, name, true);
}
uint16_t openFile(Process& p, const char* name) {
  return openOrCreate(p, name, false);
}

uint16_t readFile(Process& p, uint16_t handle, FarPtr buffer, uint16_t count) {
  return transfer(p, kRead, handle, buffer, count);
}

uint16_t writeFile(Process& p, uint16_t handle, FarPtr buffer, uint16_t count) {
  return transfer(p, kWrite, handle, buffer, count);
}

uint16_t readFile(Process& p, uint16_t handle, std::span<uint8_t> buffer) {
  uint16_t total = 0;
  while (total < buffer.size()) {
    const uint16_t chunk = uint16_t(std::min<size_t>(buffer.size() - total, 512));
    const uint16_t got = readFile(p, handle, p.transferArea, chunk);
    p.pc.copyOut(buffer.data() + total, p.transferArea, got);
    total = uint16_t(total + got);
    if (got < chunk) break;
  }
  return total;
}

uint16_t writeFile(Process& p, uint16_t handle, std::span<const uint8_t> buffer) {
  uint16_t total = 0;
  while (total < buffer.size()) {
    const uint16_t chunk = uint16_t(std::min<size_t>(buffer.size() - total, 512));
    p.pc.copyIn(p.transferArea, buffer.data() + total, chunk);
    const uint16_t put = writeFile(p, handle, p.transferArea, chunk);
    total = uint16_t(total + put);
    if (put < chunk) break;
  }
  return total;
}

void closeFile(Process& p, uint16_t handle) {
  Regs r;
  r.setAh(0x3E);
  r.bx = handle;
  dosCall(p, r);  // a failed close is not a file error
  rememberName(p, handle, "");
}

uint32_t seekFile(Process& p, uint16_t handle, int32_t position, SeekFrom from) {
  Regs r;
  r.setAh(0x42);
  r.setAl(uint8_t(from));
  r.bx = handle;
  r.cx = uint16_t(uint32_t(position) >> 16);
  r.dx = uint16_t(position);
  r = dosCall(p, r);
  if (r.carry()) {
    fileError(p, putHandleName(p, handle));
    return 0;
  }
  return (uint32_t{r.dx} << 16) | r.ax;
}

uint16_t findFirst(Process& p, const char* pattern) {
  const FarPtr at = putName(p, pattern);
  Regs r;
  r.setAh(0x4E);
  r.cx = 0;  // normal files
  r.ds = at.segment;
  r.dx = at.offset;
  r = dosCall(p, r);
  return r.carry() ? r.ax : 0;
}

void deleteFile(Process& p, const char* name) {
  nameCall(p, 0x41, name);
}
void renameFile(Process& p, const char* from, const char* to) {
  nameCall(p, 0x56, from, to);
}

}  // namespace platform
