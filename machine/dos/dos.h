#pragma once
// The DOS: drives mapped to host directories, files, directories, program loading and the
// INT 20h/21h/25h/26h/27h services. Installed at every power-on; the drives stay configured.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

class Dos {
 public:
  explicit Dos(Machine& m);
  ~Dos();

  // A drive letter given twice keeps the later directory.
  void addDrive(DriveConfig drive);
  // What the shell runs at boot instead of C:\AUTOEXEC.BAT (empty: AUTOEXEC.BAT).
  void setBootCommand(std::string command);

  // Power-on: vectors, memory arena, handles, current drive (drives are kept).
  void powerOn();
  // Loads the shell and runs it until it ends (EXIT powers the machine off).
  void boot();

  // The first paragraph a program loaded now would get (its PSP).
  uint16_t nextProgramSegment() const;
  uint8_t currentDrive() const;

 private:
  Machine& m_;
  std::unique_ptr<dos::DosCore> core_;
};

}  // namespace machine
