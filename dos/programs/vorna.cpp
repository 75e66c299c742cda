// VORNA.EXE for DOS: the same program as vornapc's, its foreground run (the tubes, then the
// help text) and the already-loaded check. Staying resident on a real BIOS is the DOS
// handlers' work, not in this build yet: a valid delay says so and ends with code 1.
#include "saver/vorna.h"

#include "platform/dos/run.h"
#include "platform/services.h"
#include "saver/resident.h"

namespace saver {

void installResident(platform::Process& p, ResidentSegments, uint8_t) {
  platform::displayString(p, "This VORNA.EXE cannot stay resident yet.\r\n$");
  platform::terminate(p, 1);
}

}  // namespace saver

VPC_DOS_PROGRAM(saver::vornaProgram)
