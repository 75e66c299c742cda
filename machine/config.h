#pragma once
// How a machine is built: its clock, its memory, the speed of the PC its costs model.
#include <cstdint>
#include <optional>

#include "machine/clock.h"

namespace machine {

struct MachineConfig {
  ClockKind clock = ClockKind::kVirtual;
  double speed = 1.0;             // real clock: machine seconds per host second
  uint16_t memoryKb = 640;        // conventional memory
  uint32_t servicePointCost = 1;  // PIT counts each service point costs
  // Speed of the reference PC whose costs drawing and BIOS and DOS calls spend
  // (machine/cost.h): 2 is a PC twice as fast; 0 makes them free.
  double pcSpeed = 1.0;
  // The BIOS tick count at power-on (time of day, reduced modulo a day); when unset, 09:00
  // under the virtual clock and the host's local time under the real one. The programs'
  // random numbers draw on it, so it is what seeds a run.
  std::optional<uint32_t> bootTickCount;
  // Real clock: machine time runs as under the virtual clock, jumping through waits and paced
  // by nothing, until followHostClock() or the guest's first key wait (a display mode that
  // shows the first frame at once, not after the reference PC's boot).
  bool fastStart = false;
  // Real clock: how far machine time may run ahead of the host's before the host waits for it.
  // One retrace: a busy guest runs a frame's work at once and the host sleeps once a frame,
  // not every millisecond; still well under a tick, and a frame is shown no more than one
  // frame early.
  uint64_t paceSlack = kPitHz / kRetraceHz;
  // When set, BIOS time of day (INT 1Ah function 00h) always answers this tick count, as
  // DOSBox does with the rig's TICKPIN: random numbers then repeat however time runs.
  std::optional<uint32_t> pinnedTimeOfDay;
};

}  // namespace machine
