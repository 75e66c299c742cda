/*
 * Passes interrupts, ports, waits and spent time on to the machine, and sets up what the header's
 * inline paths use without seeing the machine's type: the memory base, the cost unit and a pointer
 * to the carry. As the carry stays in the machine, copies of a Target share it.
 */
#include "platform/vornapc/target.h"

#include <stdexcept>

#include "machine/machine.h"

namespace platform {

Target::Target(machine::Machine& machine)
    : machine_(&machine),
      memory_(machine.memory().at(uint32_t{0})),
      costUnit_(machine.costUnit()),
      costCarry_(&machine.costCarry()) {}

x86::Regs Target::interrupt(uint8_t n, x86::Regs in) {
  return machine_->interrupt(n, in);
}
uint8_t Target::in(uint16_t port) {
  return machine_->in(port);
}
void Target::out(uint16_t port, uint8_t value) {
  machine_->out(port, value);
}
void Target::disableInterrupts() {
  machine_->cli();
}
void Target::enableInterrupts() {
  machine_->sti();
}
void Target::passSpent(uint64_t counts) {
  // The header splits costs with its own copy of the clock rate, so the two must agree or spent
  // time would drift.
  static_assert(kPitHz == machine::kPitHz);
  machine_->passSpent(counts);
}
void Target::idle(uint32_t pitCounts) {
  machine_->waitUntil(machine_->now() + pitCounts);
}
void Target::farJump(x86::FarPtr to) {
  machine_->farJump(to);
}
void Target::fault(const char* what) const {
  // The program's faults travel as the machine's own, which the front-ends report.
  throw machine::MachineFault{what};
}

}  // namespace platform
