/*
 * Gives the rest of the machine its handle on DOS, forwarding to the DosCore it owns. The
 * constructor resets the state, powerOn resets it again and installs the interrupt services, and
 * boot then runs the shell to its end. Drives added at any point survive these resets.
 */
#include "machine/dos/dos.h"

#include "machine/dos/core.h"
#include "machine/dos/exec.h"
#include "machine/dos/services.h"
#include "machine/machine.h"

namespace machine {

Dos::Dos(Machine& m) : m_(m), core_(std::make_unique<dos::DosCore>(m)) {
  dos::resetCore(*core_);
}
Dos::~Dos() = default;

void Dos::addDrive(DriveConfig drive) {
  const char up =
      (drive.letter >= 'a' && drive.letter <= 'z') ? char(drive.letter - 32) : drive.letter;
  // Anything but a letter is ignored without an error.
  if (up < 'A' || up > 'Z') return;
  drive.letter = up;
  const uint8_t index = uint8_t(up - 'A');
  // The tree is built first because the next line moves the configuration, directory path
  // included, out of drive.
  dos::HostTree tree(drive.hostDirectory);
  core_->drives[index].emplace(dos::DriveState{std::move(drive), std::move(tree)});
  // The old directory may not exist under the new host directory, so the drive starts at its root.
  core_->currentDirectories[index].clear();
  // Before any program runs, the start drive is chosen again with the new drive known.
  if (core_->processes.size() <= 1) dos::chooseStartDrive(*core_);
}

void Dos::setBootCommand(std::string command) {
  core_->bootCommand = std::move(command);
}

const std::string& Dos::bootCommand() const {
  return core_->bootCommand;
}

void Dos::powerOn() {
  dos::resetCore(*core_);
  dos::installDosServices(*core_);
}

void Dos::boot(const ProgramInfo& shell) {
  const std::vector<uint8_t> noTail;
  // The shell's own block has room for what SET and PATH add (COMMAND.COM's /E).
  const std::string comspec = "COMSPEC=C:\\COMMAND.COM";
  dos::ProgramEnvironment environment;
  environment.strings.assign(comspec.begin(), comspec.end());
  // The first NUL ends the COMSPEC string and the second ends the list. These 24 bytes are then
  // raised to the 1024 set below, 64 paragraphs.
  environment.strings.insert(environment.strings.end(), {0, 0});
  environment.minimumBytes = kShellEnvironmentBytes;
  environment.withProgramPath = false;
  if (dos::runProgram(*core_, shell, "COMMAND", noTail, /*shrinkToImage=*/true, &environment) !=
      0) {
    throw MachineFault{"not enough memory for the shell"};
  }
}

uint16_t Dos::nextProgramSegment() const {
  const auto block = core_->arena.largestFree();
  // Zero means that no memory is free.
  return block ? block->start : 0;
}

uint8_t Dos::currentDrive() const {
  return core_->currentDrive;
}

// Walks the used blocks, which must come in ascending order, and fills each gap before a block
// with a free entry of owner 0. The last call adds what lies between the final block and the top.
std::vector<MemoryUse> Dos::memoryMap() const {
  std::vector<MemoryUse> map;
  uint16_t from = dos::kFirstProgramSegment;
  auto freeUpTo = [&](uint16_t to) {
    if (to > from) map.push_back({from, uint16_t(to - from), 0, ""});
  };
  for (const dos::MemoryBlock& b : core_->arena.used()) {
    freeUpTo(b.start);
    map.push_back({b.start, b.size(), b.owner, b.name});
    from = std::max(from, b.end);
  }
  freeUpTo(core_->arena.top());
  return map;
}

uint16_t Dos::firstProgramSegment() const {
  return dos::kFirstProgramSegment;
}

uint16_t Dos::memoryTop() const {
  return core_->arena.top();
}

}  // namespace machine
