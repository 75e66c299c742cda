#include "machine/dos/dos.h"

#include "machine/dos/core.h"
#include "machine/dos/exec.h"
#include "machine/dos/services.h"
#include "machine/machine.h"
#include "machine/shell/shell.h"

namespace machine {

Dos::Dos(Machine& m) : m_(m), core_(std::make_unique<dos::DosCore>(m)) {
  dos::resetCore(*core_);
}
Dos::~Dos() = default;

void Dos::addDrive(DriveConfig drive) {
  const char up =
      (drive.letter >= 'a' && drive.letter <= 'z') ? char(drive.letter - 32) : drive.letter;
  if (up < 'A' || up > 'Z') return;
  drive.letter = up;
  const uint8_t index = uint8_t(up - 'A');
  dos::HostTree tree(drive.hostDirectory);
  core_->drives[index].emplace(dos::DriveState{std::move(drive), std::move(tree)});
  core_->currentDirectories[index].clear();
  // Before any program runs, the start drive is chosen again with the new drive known.
  if (core_->processes.size() <= 1) dos::chooseStartDrive(*core_);
}

void Dos::setBootCommand(std::string command) {
  core_->bootCommand = std::move(command);
}

void Dos::powerOn() {
  dos::resetCore(*core_);
  dos::installDosServices(*core_);
}

void Dos::boot() {
  const ProgramInfo shell = shell::commandInterpreter(core_->bootCommand);
  const std::vector<uint8_t> noTail;
  if (dos::runProgram(*core_, shell, "COMMAND", noTail, /*shrinkToImage=*/true) != 0) {
    throw MachineFault{"not enough memory for the shell"};
  }
}

uint16_t Dos::nextProgramSegment() const {
  const auto block = core_->arena.largestFree();
  return block ? block->start : 0;
}

uint8_t Dos::currentDrive() const {
  return core_->currentDrive;
}

}  // namespace machine
