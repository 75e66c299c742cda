#pragma once
// INT 21h from a test, as a program makes it: strings and buffers in scratch memory, the
// registers the service leaves.
#include <algorithm>
#include <cstdint>
#include <string>

#include "machine/machine.h"

namespace test::dos {

using machine::FarPtr;
using machine::Regs;

// Guest memory the calls pass strings and buffers in.
constexpr uint16_t kScratch = 0x3000;
constexpr FarPtr kName{kScratch, 0x0000};
constexpr FarPtr kSecondName{kScratch, 0x0100};
constexpr FarPtr kBuffer{kScratch, 0x0200};
constexpr FarPtr kDta{kScratch, 0x1000};

inline Regs call(machine::Machine& m, Regs r) {
  return m.interrupt(0x21, r);
}
// The error code of a call (0 when the carry flag is clear).
inline uint16_t err(const Regs& r) {
  return r.carry() ? r.ax : 0;
}

inline FarPtr put(machine::Machine& m, FarPtr at, const std::string& text) {
  m.memory().copyIn(at, text.c_str(), text.size() + 1);
  return at;
}
inline std::string bytesAt(machine::Machine& m, FarPtr at, size_t n) {
  std::string s(n, '\0');
  m.memory().copyOut(s.data(), at, n);
  return s;
}
inline std::string asciizAt(machine::Machine& m, FarPtr at) {
  std::string s;
  for (uint16_t i = 0; m.memory().read8(at.plus(i)) != 0; ++i) {
    s.push_back(char(m.memory().read8(at.plus(i))));
  }
  return s;
}

// A call with the ASCIIZ path at DS:DX (and DS:SI) and a second one at ES:DI, the other
// registers as `r` has them. A path longer than the room before the second is cut there,
// without its NUL, as a program's overlong buffer would be.
inline Regs pathCall(machine::Machine& m, Regs r, const std::string& path,
                     const std::string& second = "") {
  const size_t room = kSecondName.offset - kName.offset;
  m.memory().copyIn(kName, path.c_str(), std::min(path.size() + 1, room));
  put(m, kSecondName, second);
  r.ds = kScratch;
  r.dx = kName.offset;
  r.si = kName.offset;
  r.es = kScratch;
  r.di = kSecondName.offset;
  return call(m, r);
}
inline Regs pathCall(machine::Machine& m, uint8_t ah, const std::string& path, uint8_t al = 0,
                     uint16_t cx = 0) {
  Regs r;
  r.setAh(ah);
  r.setAl(al);
  r.cx = cx;
  return pathCall(m, r, path);
}

inline Regs create(machine::Machine& m, const std::string& path, uint16_t attributes = 0) {
  return pathCall(m, 0x3C, path, 0, attributes);
}
inline Regs open(machine::Machine& m, const std::string& path, uint8_t mode = 2) {
  return pathCall(m, 0x3D, path, mode);
}
inline Regs close(machine::Machine& m, uint16_t handle) {
  Regs r;
  r.setAh(0x3E);
  r.bx = handle;
  return call(m, r);
}
inline Regs write(machine::Machine& m, uint16_t handle, const std::string& data) {
  m.memory().copyIn(kBuffer, data.data(), data.size());
  Regs r;
  r.setAh(0x40);
  r.bx = handle;
  r.cx = uint16_t(data.size());
  r.ds = kBuffer.segment;
  r.dx = kBuffer.offset;
  return call(m, r);
}
inline Regs read(machine::Machine& m, uint16_t handle, uint16_t count) {
  Regs r;
  r.setAh(0x3F);
  r.bx = handle;
  r.cx = count;
  r.ds = kBuffer.segment;
  r.dx = kBuffer.offset;
  return call(m, r);
}
inline std::string readAll(machine::Machine& m, uint16_t handle, uint16_t count) {
  const Regs r = read(m, handle, count);
  return r.carry() ? "<error>" : bytesAt(m, kBuffer, r.ax);
}
inline Regs seek(machine::Machine& m, uint16_t handle, uint8_t origin, int32_t offset) {
  Regs r;
  r.setAh(0x42);
  r.setAl(origin);
  r.bx = handle;
  r.cx = uint16_t(uint32_t(offset) >> 16);
  r.dx = uint16_t(offset);
  return call(m, r);
}
inline Regs rename(machine::Machine& m, const std::string& from, const std::string& to) {
  Regs r;
  r.setAh(0x56);
  return pathCall(m, r, from, to);
}
inline void setDta(machine::Machine& m, FarPtr at) {
  Regs r;
  r.setAh(0x1A);
  r.ds = at.segment;
  r.dx = at.offset;
  call(m, r);
}
inline std::string currentDirectory(machine::Machine& m, uint8_t drive = 0) {
  Regs r;
  r.setAh(0x47);
  r.setDl(drive);
  r.ds = kBuffer.segment;
  r.si = kBuffer.offset;
  r = call(m, r);
  return r.carry() ? "<error " + std::to_string(r.ax) + ">" : asciizAt(m, kBuffer);
}
inline uint8_t currentDrive(machine::Machine& m) {
  Regs r;
  r.setAh(0x19);
  return call(m, r).al();
}

}  // namespace test::dos
