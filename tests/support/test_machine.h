#pragma once
// What every room's tests build machines with: the PSP a test program is loaded at, a machine
// on the virtual clock, and the typist that feeds it keys. Header-only.
#include <cstdint>

#include "machine/machine.h"
#include "tests/support/typist.h"

namespace test {

constexpr uint16_t kTestPsp = 0x2000;

inline machine::MachineConfig virtualClock() {
  machine::MachineConfig config;
  config.clock = machine::ClockKind::kVirtual;
  return config;
}

}  // namespace test
