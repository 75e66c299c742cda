#pragma once
// The drives of a run: A: the package disk, C: the user's own directory, and --drive options.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/options.h"
#include "machine/dos/dos.h"
#include "machine/programs.h"

namespace host {

// The package disk the build wrote: "disk" beside the folder of the running executable
// (build/host/vornapc and build/tests/test_host both find build/disk), else the build
// directory this vornapc was compiled in. Nothing when neither exists.
std::optional<std::filesystem::path> packageDiskDirectory();
// $XDG_DATA_HOME/vornapc/c, or ~/.local/share/vornapc/c when XDG_DATA_HOME is unset or not
// absolute (as the XDG base directories say).
std::filesystem::path defaultCDirectory();
// The AUTOEXEC.BAT a new C: starts with: a greeting and what to type for each program.
std::string greetingAutoexec(const machine::ProgramRegistry& programs);
// Creates `dir` with the greeting AUTOEXEC.BAT unless it exists, all or nothing. Throws
// HostOutputError saying what failed.
void prepareDefaultC(const std::filesystem::path& dir, const machine::ProgramRegistry& programs);
// Writable copies of directories, each in a new temporary directory, removed with this.
class DriveCopies {
 public:
  DriveCopies() = default;
  DriveCopies(const DriveCopies&) = delete;
  DriveCopies& operator=(const DriveCopies&) = delete;
  ~DriveCopies();
  // Throws std::runtime_error.
  std::filesystem::path copyOf(const std::filesystem::path& dir);

 private:
  std::vector<std::filesystem::path> made_;
};

// Defaults first, each --drive replacing the default of its letter; the package disk on A: is
// write-protected. Drives given with :copy map a copy made in `copies`. Throws
// std::runtime_error.
std::vector<machine::DriveConfig> runDrives(const Options& options,
                                            const machine::ProgramRegistry& programs,
                                            std::ostream& notes, DriveCopies& copies);

}  // namespace host
