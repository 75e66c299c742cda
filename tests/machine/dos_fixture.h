#pragma once
// A powered-on machine whose DOS has drive C: (and more, on request) in temporary host
// directories, with helpers that make INT 21h calls with strings in guest memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "machine/dos/dos.h"
#include "machine/machine.h"
#include "machine/pc/pc.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"

namespace dostest {

namespace fs = std::filesystem;
using machine::FarPtr;
using machine::Regs;

using test::TempDir;

inline void writeHostFile(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

inline std::string readHostFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Guest memory the tests pass strings and buffers in.
constexpr uint16_t kScratch = 0x3000;
constexpr FarPtr kName{kScratch, 0x0000};
constexpr FarPtr kSecondName{kScratch, 0x0100};
constexpr FarPtr kBuffer{kScratch, 0x0200};
constexpr FarPtr kDta{kScratch, 0x1000};

struct DosMachine {
  explicit DosMachine(machine::DriveConfig c = {}) : system(test::virtualClock()) {
    c.letter = 'C';
    c.hostDirectory = cDir.path();
    system.dos.addDrive(c);
    system.powerOn();
    m.cpu().ss = 0x8000;
    m.cpu().sp = 0xFFFE;
    setDta(kDta);
  }

  void addDrive(char letter, const fs::path& dir, bool readOnly = false,
                bool sectorReadable = true) {
    machine::DriveConfig c;
    c.letter = letter;
    c.hostDirectory = dir;
    c.readOnly = readOnly;
    c.sectorReadable = sectorReadable;
    system.dos.addDrive(c);
  }

  FarPtr put(FarPtr at, const std::string& text) {
    m.memory().copyIn(at, text.c_str(), text.size() + 1);
    return at;
  }
  std::string bytesAt(FarPtr at, size_t n) {
    std::string s(n, '\0');
    m.memory().copyOut(s.data(), at, n);
    return s;
  }
  std::string asciizAt(FarPtr at) {
    std::string s;
    for (uint16_t i = 0; m.memory().read8(at.plus(i)) != 0; ++i) {
      s.push_back(char(m.memory().read8(at.plus(i))));
    }
    return s;
  }

  Regs dos(Regs r) { return m.interrupt(0x21, r); }
  // A function with the ASCIIZ path at DS:DX.
  Regs pathCall(uint8_t ah, const std::string& path, uint8_t al = 0, uint16_t cx = 0) {
    put(kName, path);
    Regs r;
    r.setAh(ah);
    r.setAl(al);
    r.cx = cx;
    r.ds = kName.segment;
    r.dx = kName.offset;
    return dos(r);
  }
  // The error code of a call (0 when the carry flag is clear).
  static uint16_t err(const Regs& r) { return r.carry() ? r.ax : 0; }

  Regs create(const std::string& path, uint16_t attributes = 0) {
    return pathCall(0x3C, path, 0, attributes);
  }
  Regs open(const std::string& path, uint8_t mode = 2) { return pathCall(0x3D, path, mode); }
  Regs close(uint16_t handle) {
    Regs r;
    r.setAh(0x3E);
    r.bx = handle;
    return dos(r);
  }
  Regs write(uint16_t handle, const std::string& data) {
    m.memory().copyIn(kBuffer, data.data(), data.size());
    Regs r;
    r.setAh(0x40);
    r.bx = handle;
    r.cx = uint16_t(data.size());
    r.ds = kBuffer.segment;
    r.dx = kBuffer.offset;
    return dos(r);
  }
  Regs read(uint16_t handle, uint16_t count) {
    Regs r;
    r.setAh(0x3F);
    r.bx = handle;
    r.cx = count;
    r.ds = kBuffer.segment;
    r.dx = kBuffer.offset;
    return dos(r);
  }
  std::string readAll(uint16_t handle, uint16_t count) {
    const Regs r = read(handle, count);
    return r.carry() ? "<error>" : bytesAt(kBuffer, r.ax);
  }
  Regs seek(uint16_t handle, uint8_t origin, int32_t offset) {
    Regs r;
    r.setAh(0x42);
    r.setAl(origin);
    r.bx = handle;
    r.cx = uint16_t(uint32_t(offset) >> 16);
    r.dx = uint16_t(offset);
    return dos(r);
  }
  Regs rename(const std::string& from, const std::string& to) {
    put(kName, from);
    put(kSecondName, to);
    Regs r;
    r.setAh(0x56);
    r.ds = kName.segment;
    r.dx = kName.offset;
    r.es = kSecondName.segment;
    r.di = kSecondName.offset;
    return dos(r);
  }
  void setDta(FarPtr at) {
    Regs r;
    r.setAh(0x1A);
    r.ds = at.segment;
    r.dx = at.offset;
    dos(r);
  }
  std::string currentDirectory(uint8_t drive = 0) {
    Regs r;
    r.setAh(0x47);
    r.setDl(drive);
    r.ds = kBuffer.segment;
    r.si = kBuffer.offset;
    r = dos(r);
    return r.carry() ? "<error " + std::to_string(r.ax) + ">" : asciizAt(kBuffer);
  }
  uint8_t currentDrive() {
    Regs r;
    r.setAh(0x19);
    return dos(r).al();
  }
  // The name find first/next left in the DTA.
  std::string foundName() { return asciizAt(kDta.plus(0x1E)); }

  TempDir cDir;
  machine::Pc system;
  machine::Machine& m = system.machine;
};

}  // namespace dostest
