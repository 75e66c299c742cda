#pragma once
// The DOS: drives mapped to host directories, files, directories, program loading and the
// INT 20h/21h/25h/26h/27h services. Installed at every power-on; the drives stay configured.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace machine {

class Machine;

struct DriveConfig {
  char letter = 'C';
  std::filesystem::path hostDirectory;
  bool readOnly = false;         // writes fail with "access denied" / write protect
  bool sectorReadable = true;    // absolute reads (INT 25h) succeed
  std::optional<uint32_t> freeClustersOverride;  // for tests: what free disk space reports
};

class Dos {
 public:
  explicit Dos(Machine& m);
  ~Dos();

  void addDrive(DriveConfig drive);
  // What the shell runs at boot instead of C:\AUTOEXEC.BAT (empty: AUTOEXEC.BAT).
  void setBootCommand(std::string command) { bootCommand_ = std::move(command); }

  // Power-on: vectors, memory arena, handles, current drive (drives are kept).
  void powerOn();
  // Loads the shell and runs it until it ends (EXIT powers the machine off).
  void boot();

 private:
  Machine& m_;
  std::vector<DriveConfig> drives_;
  std::string bootCommand_;
};

}  // namespace machine
