#pragma once
// The PC as a whole: the machine, the DOS on it and the shell that DOS boots. The machine knows
// nothing of DOS; here the two are put together, and here the boot loop runs.
#include "machine/dos/dos.h"
#include "machine/machine.h"

namespace machine {

class Pc {
 public:
  explicit Pc(MachineConfig config = {}) : machine(config), dos(machine) {}
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  // Memory, vectors and chips reset; the BIOS, then DOS installed (drives stay configured).
  void powerOn();
  // Boots DOS and runs the shell until power-off; a reboot boots again. Returns normally on
  // power-off; MachineFault escapes.
  void run();

  Machine machine;
  Dos dos;
};

}  // namespace machine
