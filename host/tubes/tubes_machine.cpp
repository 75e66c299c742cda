/*
 * Builds the throwaway PC that plays the saver: a fresh host directory receives the program file,
 * becomes drive A: and is deleted with the machine. The setup's characters go into the boot
 * command, its seed into the boot tick count, and its clock kind decides whether the start is
 * hurried.
 */
#include "host/tubes/tubes_machine.h"

#include <cerrno>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <system_error>

#include "host/host_files.h"
#include "package/package.h"
#include "machine/dos/dos.h"
#include "machine/programs.h"

namespace host::tubes {
namespace {
namespace fs = std::filesystem;

fs::path makePrivateDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  // A relative or empty TMPDIR is passed over for /tmp. mkdtemp overwrites the six X's in this
  // buffer, so `pattern` ends as the real path.
  std::string pattern =
      (tmp != nullptr && tmp[0] == '/' ? fs::path(tmp) : fs::path("/tmp")) / "vornatubes-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a directory for the machine's drive A: in " +
                             fs::path(pattern).parent_path().string() + ": " +
                             std::generic_category().message(errno));
  }
  return pattern;
}
}  // namespace

std::string tubesCommand(const std::array<char, 6>& parameters) {
  return std::string("A:\\VORNA 0") + std::string(parameters.begin(), parameters.end());
}

char randomSizeCharacter(std::optional<uint32_t> seed) {
  constexpr char kSizes[] = {'0', ' ', '1'};
  const uint32_t draw = seed ? *seed : std::random_device{}();
  // Seed 7 gives 7 % 3 = 1, the blank, which is middle.
  return kSizes[draw % 3];
}

TubesMachine::TubesMachine(const TubesSetup& setup) : disk_(makePrivateDirectory()) {
  try {
    const std::vector<uint8_t> image = machine::programImageFile("VORNA");
    writeHostFile(disk_ / "VORNA.EXE", image);
    machine::MachineConfig config;
    config.clock = setup.clock;
    // The boot and the saver's start are no part of the show: they run as fast as the host
    // can, until the front-end sees the first picture.
    config.fastStart = setup.clock == machine::ClockKind::kReal;
    config.bootTickCount = setup.seed;
    pc_ = std::make_unique<machine::Pc>(config);
    package::registerPackage(pc_->machine.programs());
    pc_->dos.addDrive({'A', disk_, true, true, std::nullopt});
    pc_->dos.setBootCommand(tubesCommand(setup.parameters));
  } catch (...) {
    // The destructor does not run when the constructor throws, so the directory is removed here.
    std::error_code ec;
    fs::remove_all(disk_, ec);
    throw;
  }
}

TubesMachine::~TubesMachine() {
  // The machine goes first because its drive A: is this directory.
  pc_.reset();
  std::error_code ec;
  fs::remove_all(disk_, ec);
}

}  // namespace host::tubes
