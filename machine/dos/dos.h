#pragma once
// The DOS: drives mapped to host directories, files, directories, program loading and the
// INT 20h/21h/25h/26h/27h services. Installed at every power-on; the drives stay configured.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/programs.h"

namespace machine {

class Machine;

namespace dos {
struct DosCore;
}

struct DriveConfig {
  char letter = 'C';
  std::filesystem::path hostDirectory;
  bool readOnly = false;                         // writes fail with "access denied" / write protect
  bool sectorReadable = true;                    // absolute reads (INT 25h) succeed
  std::optional<uint32_t> freeClustersOverride;  // for tests: what free disk space reports
};

constexpr uint16_t kShellEnvironmentBytes = 1024;

// One block of conventional memory as MEM lists it.
struct MemoryUse {
  uint16_t segment = 0;
  uint16_t paragraphs = 0;
  uint16_t owner = 0;  // PSP of the program it belongs to; 0 for free memory
  std::string name;
};

class Dos {
 public:
  explicit Dos(Machine& m);
  ~Dos();

  // A drive letter given twice keeps the later directory.
  void addDrive(DriveConfig drive);
  // What the shell runs at boot instead of C:\AUTOEXEC.BAT (empty: AUTOEXEC.BAT).
  void setBootCommand(std::string command);
  const std::string& bootCommand() const;

  // Power-on: vectors, memory arena, handles, current drive (drives are kept).
  void powerOn();
  // Loads `shell` as the first program and runs it until it ends (EXIT powers the machine off).
  void boot(const ProgramInfo& shell);

  // The first paragraph a program loaded now would get (its environment block; the PSP
  // follows it).
  uint16_t nextProgramSegment() const;
  uint8_t currentDrive() const;
  // Conventional memory from the first program up to the top, free runs included.
  std::vector<MemoryUse> memoryMap() const;
  uint16_t firstProgramSegment() const;
  uint16_t memoryTop() const;

 private:
  Machine& m_;
  std::unique_ptr<dos::DosCore> core_;
};

}  // namespace machine
