#include "host/drives.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "host/host_files.h"

namespace host {
namespace {
namespace fs = std::filesystem;

bool isDirectory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

fs::path homeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return pw->pw_dir;
  }
  throw std::runtime_error("no home directory to keep drive C: in (set HOME or use --drive C=DIR)");
}

struct GreetingLine {
  const char* program;  // shown only when this program is in the package
  const char* text;
};

constexpr GreetingLine kWhatToType[] = {
    {"INSTALL", "ECHO   A:\\INSTALL    puts the screen saver onto a drive of your choice"},
    // Mixed case, so that this line outlives the start line's insertion.
    {"INSTALL",
     "ECHO   CD \\Vorna     after INSTALL onto C:, goes to it; SetVorna there sets it up"},
    {"DEMO", "ECHO   A:\\DEMO       shows the tubes"},
    {"VORNA", "ECHO   A:\\VORNA 1    loads the screen saver: leave the keyboard alone a minute"},
    {"VORNA", "ECHO   A:\\VORNA      shows the tubes until a key, then its help"},
    {nullptr, "ECHO   DIR A:        lists the package disk"},
    {nullptr, "ECHO   EXIT          switches the machine off"},
};
}  // namespace

std::optional<fs::path> packageDiskDirectory() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // build/host/vornapc finds build/disk; an installed PREFIX/bin/vornapc finds
    // PREFIX/share/vornapc/disk.
    const fs::path above = exe.parent_path().parent_path();
    for (const fs::path& disk : {above / "disk", above / "share" / "vornapc" / "disk"}) {
      if (isDirectory(disk)) return disk;
    }
  }
#ifdef VPC_PACKAGE_DISK
  if (isDirectory(VPC_PACKAGE_DISK)) return fs::path(VPC_PACKAGE_DISK);
#endif
  return std::nullopt;
}

fs::path defaultCDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const fs::path data =
      xdg != nullptr && xdg[0] == '/' ? fs::path(xdg) : homeDirectory() / ".local" / "share";
  return data / "vornapc" / "c";
}

std::string greetingAutoexec(const machine::ProgramRegistry& programs) {
  // Putting the saver's start line in drops every line that holds "vorna" or "VORNA": the
  // lines about the programs may go then, the welcome must not, so it spells the name "Vorna".
  std::string text =
      "@ECHO OFF\r\n"
      "ECHO Welcome to a small PC made for the Vorna screen saver.\r\n"
      "ECHO This is drive C:, a directory of your own; A: holds the package.\r\n"
      "ECHO.\r\n"
      "ECHO Type one of these and press Enter:\r\n";
  for (const GreetingLine& line : kWhatToType) {
    if (line.program != nullptr && programs.find(line.program) == nullptr) continue;
    text += line.text;
    text += "\r\n";
  }
  text += "ECHO.\r\n";
  return text;
}

void prepareDefaultC(const fs::path& dir, const machine::ProgramRegistry& programs) {
  if (isDirectory(dir)) return;
  const std::string failed = "cannot create drive C: at " + dir.string() + ": ";
  std::error_code ec;
  fs::create_directories(dir.parent_path(), ec);
  if (ec) throw HostOutputError(failed + ec.message());
  // The drive is made whole beside its place and then renamed into it: a run that fails half
  // way (a full disk) leaves no drive, so the next one makes it again with its greeting.
  std::string hidden = ".";  // appended, not "." + ...: GCC 12 at -O3 warns falsely there
  hidden += dir.filename().string();
  hidden += ".vornapc-" + std::to_string(getpid());
  const fs::path building = dir.parent_path() / hidden;
  fs::remove_all(building, ec);
  if (!fs::create_directory(building, ec)) throw HostOutputError(failed + ec.message());
  if (const int error = createHostFile(building / "AUTOEXEC.BAT", greetingAutoexec(programs))) {
    fs::remove_all(building, ec);
    throw HostOutputError(failed + "AUTOEXEC.BAT: " + std::strerror(error));
  }
  if (::rename(building.c_str(), dir.c_str()) != 0) {
    const int error = errno;
    fs::remove_all(building, ec);
    // Another vornapc made it meanwhile: that one is whole too.
    if (isDirectory(dir)) return;
    throw HostOutputError(failed + std::strerror(error));
  }
}

DriveCopies::~DriveCopies() {
  for (const fs::path& dir : made_) {
    std::error_code ec;
    fs::remove_all(dir, ec);  // nothing more to do about a copy that will not go
  }
}

fs::path DriveCopies::copyOf(const fs::path& dir) {
  std::string pattern = (fs::temp_directory_path() / "vornapc-drive-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a directory for a copy of " + dir.string() + ": " +
                             std::error_code(errno, std::generic_category()).message());
  }
  made_.emplace_back(pattern);
  std::error_code ec;
  // Links stay links: the DOS shows none that lead out of the drive.
  fs::copy(dir, made_.back(), fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) throw std::runtime_error("cannot copy " + dir.string() + ": " + ec.message());
  return made_.back();
}

std::vector<machine::DriveConfig> runDrives(const Options& options,
                                            const machine::ProgramRegistry& programs,
                                            std::ostream& notes, DriveCopies& copies) {
  auto given = [&](char letter) {
    return std::any_of(options.drives.begin(), options.drives.end(),
                       [&](const DriveOption& d) { return d.letter == letter; });
  };
  std::vector<machine::DriveConfig> drives;
  if (!given('A')) {
    if (const std::optional<fs::path> disk = packageDiskDirectory()) {
      // Write-protected, as a package floppy would be: the build's own files stay as built.
      drives.push_back({'A', *disk, true, true, std::nullopt});
    } else {
      notes << "vornapc: no package disk found (build the project first); A: is not mapped\n";
    }
  }
  if (!given('C')) {
    const fs::path c = defaultCDirectory();
    prepareDefaultC(c, programs);
    drives.push_back({'C', c, false, true, std::nullopt});
  }
  for (const DriveOption& d : options.drives) {
    std::erase_if(drives, [&](const machine::DriveConfig& x) { return x.letter == d.letter; });
    const fs::path dir = d.copy ? copies.copyOf(d.directory) : d.directory;
    drives.push_back({d.letter, dir, d.readOnly, d.sectorReadable, d.freeClusters});
  }
  std::sort(drives.begin(), drives.end(),
            [](const auto& a, const auto& b) { return a.letter < b.letter; });
  return drives;
}

}  // namespace host
