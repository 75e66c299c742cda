/*
 * Builds a complete machine for each test and lets the test act both as a DOS program and as the
 * host. Calls made through DosMachine pass to the shared helpers in test::dos, which run them on
 * its machine, and their results come back as registers. The host file helpers work on the same
 * directories without going through DOS, so a test can prepare files and check what a call really
 * did. Tests should close a handle before they compare the host file. The find helpers expect the
 * DTA to stay at kDta.
 */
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
#include "tests/support/dos_calls.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"

namespace dostest {

namespace fs = std::filesystem;
using machine::FarPtr;
using machine::Regs;

using test::TempDir;

inline void writeHostFile(const fs::path& p, const std::string& content) {
  // Missing parent directories are made on the way, so a test can write SUB/INNER.TXT directly. An
  // existing file is replaced, and the temporary stream is closed at the end of its statement, so
  // the content is there for the next call.
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

inline std::string readHostFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that cannot be opened gives an empty string, the same as an empty file; a test that
  // must tell them apart checks fs::exists too.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using test::dos::kBuffer;
using test::dos::kDta;
using test::dos::kName;
using test::dos::kScratch;
using test::dos::kSecondName;

struct DosMachine {
  // The letter and host directory of the configuration passed in are overwritten, so a caller can
  // choose only the other settings of C:. The drive is added before power-on.
  explicit DosMachine(machine::DriveConfig c = {}) : system(test::virtualClock()) {
    c.letter = 'C';
    c.hostDirectory = cDir.path();
    system.dos.addDrive(c);
    system.powerOn();
    // No program is loaded that would bring its own stack, so the interrupt calls get one here, at
    // 8000:FFFE.
    m.cpu().ss = 0x8000;
    m.cpu().sp = 0xFFFE;
    setDta(kDta);
  }

  // May be called on the running machine: tests add D: after the constructor has powered it on.
  // The caller owns the directory and has to keep it for as long as the drive is used.
  void addDrive(char letter, const fs::path& dir, bool readOnly = false,
                bool sectorReadable = true) {
    machine::DriveConfig c;
    c.letter = letter;
    c.hostDirectory = dir;
    c.readOnly = readOnly;
    c.sectorReadable = sectorReadable;
    system.dos.addDrive(c);
  }

  // The calls of tests/support/dos_calls.h on this machine.
  FarPtr put(FarPtr at, const std::string& text) { return test::dos::put(m, at, text); }
  std::string bytesAt(FarPtr at, size_t n) { return test::dos::bytesAt(m, at, n); }
  std::string asciizAt(FarPtr at) { return test::dos::asciizAt(m, at); }
  Regs dos(Regs r) { return test::dos::call(m, r); }
  Regs pathCall(uint8_t ah, const std::string& path, uint8_t al = 0, uint16_t cx = 0) {
    return test::dos::pathCall(m, ah, path, al, cx);
  }
  static uint16_t err(const Regs& r) { return test::dos::err(r); }
  Regs create(const std::string& path, uint16_t attributes = 0) {
    return test::dos::create(m, path, attributes);
  }
  // The default mode 2 asks for reading and writing, so opening a read-only file without a mode is
  // refused.
  Regs open(const std::string& path, uint8_t mode = 2) { return test::dos::open(m, path, mode); }
  Regs close(uint16_t handle) { return test::dos::close(m, handle); }
  Regs write(uint16_t handle, const std::string& data) { return test::dos::write(m, handle, data); }
  Regs read(uint16_t handle, uint16_t count) { return test::dos::read(m, handle, count); }
  std::string readAll(uint16_t handle, uint16_t count) {
    return test::dos::readAll(m, handle, count);
  }
  Regs seek(uint16_t handle, uint8_t origin, int32_t offset) {
    return test::dos::seek(m, handle, origin, offset);
  }
  Regs rename(const std::string& from, const std::string& to) {
    return test::dos::rename(m, from, to);
  }
  void setDta(FarPtr at) { test::dos::setDta(m, at); }
  std::string currentDirectory(uint8_t drive = 0) { return test::dos::currentDirectory(m, drive); }
  uint8_t currentDrive() { return test::dos::currentDrive(m); }
  // The name find first/next left in the DTA.
  std::string foundName() { return asciizAt(kDta.plus(0x1E)); }

  // The order of these members matters: the directory must exist before the machine uses it and is
  // removed only after the machine is gone, and the reference needs a constructed system to bind
  // to.
  TempDir cDir;
  machine::Pc system;
  machine::Machine& m = system.machine;
};

}  // namespace dostest
