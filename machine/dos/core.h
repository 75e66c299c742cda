#pragma once
// The state of the DOS: drives, current drive and directories, running programs with their
// handles and transfer areas, memory, searches in progress and the last return code.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/dos/arena.h"
#include "machine/dos/dos.h"
#include "machine/dos/host_tree.h"
#include "machine/dos/names.h"
#include "machine/dos/paths.h"
#include "machine/dos/unique_fd.h"
#include "machine/guest_dos.h"
#include "machine/memory.h"

namespace machine {
class Machine;
}  // namespace machine

namespace machine::dos {

constexpr uint16_t kDosSegment = 0x0070;                 // DOS code and data
constexpr FarPtr kDosDiskBuffer{kDosSegment, 0x0200};    // what INT 13h calls point ES:BX at
constexpr FarPtr kDosTransferArea{kDosSegment, 0x0400};  // DTA while no program runs
constexpr uint16_t kFirstProgramSegment = 0x0400;        // the shell loads here
constexpr size_t kHandlesPerProcess = 20;
constexpr uint8_t kLastDrive = 5;  // LASTDRIVE=E unless more drives exist

enum class Device : uint8_t { kFile, kConsole, kNull };

struct OpenFile {
  Device device = Device::kFile;
  UniqueFd fd;
  uint8_t drive = 0;
  uint8_t access = 2;           // 0 read, 1 write, 2 read and write
  bool writeProtected = false;  // opened for writing on a write-protected drive
  bool written = false;         // created or written through this open: closing stamps it
  uint32_t position = 0;
};

struct ProcessRecord {
  uint16_t psp = 0;
  FarPtr dta{};
  // Handles duplicated (45h, 46h) or inherited by a child share one open file and its position.
  std::array<std::shared_ptr<OpenFile>, kHandlesPerProcess> handles;
};

struct DriveState {
  DriveConfig config;
  HostTree tree;
};

// A directory listing kept between find first and find next; the DTA holds its number.
struct Search {
  uint16_t id = 0;
  uint8_t drive = 0;
  std::vector<HostEntry> entries;  // with "." and ".." first outside the root
};

struct DosCore {
  explicit DosCore(Machine& machine) : m(machine) {}

  Machine& m;
  std::array<std::optional<DriveState>, 26> drives;
  std::array<std::vector<FcbName>, 26> currentDirectories;
  uint8_t currentDrive = 2;
  std::vector<ProcessRecord> processes;  // [0] stands for DOS itself; the running program last
  MemoryArena arena;
  std::deque<Search> searches;  // the most recent few
  uint16_t nextSearchId = 1;
  uint16_t lastReturnCode = 0;  // AH: 0 normal end, 3 resident; AL: the code
  std::string bootCommand;
  bool breakFlag = false;
  // The date DOS keeps (the PC's clock counts only the time of day): set at power-on,
  // moved on at midnight, changed by function 2Bh.
  uint16_t year = 1994;
  uint8_t month = 1, day = 3;  // Ctrl+Break seen by INT 1Bh, not yet acted on

  ProcessRecord& current() { return processes.back(); }
  uint32_t drivesPresent() const;
  DriveState* drive(uint8_t index) {
    return index < 26 && drives[index] ? &*drives[index] : nullptr;
  }
  PathRequest pathRequest(bool pattern = false, uint16_t badNameError = 0x02) const;
  // The number of drive letters DOS reports (select drive).
  uint8_t logicalDrives() const;
};

// Resets everything but the configured drives (power-on).
void resetCore(DosCore& core);
// C: when it exists, else the first drive there is.
void chooseStartDrive(DosCore& core);

// An ASCIIZ path from guest memory; nothing when no NUL comes within `limit` bytes.
inline std::optional<std::string> readAsciiz(const Memory& memory, FarPtr at,
                                             size_t limit = kMaxPathBytes) {
  return machine::readAsciiz(memory, at, limit);
}

// The disk call every file operation makes first, so that a disk hook sees the activity.
void diskActivity(DosCore& core, uint8_t drive, bool write);

}  // namespace machine::dos
