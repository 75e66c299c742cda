/*
 * Carries DOS console traffic over BIOS interrupts: output through INT 10h teletype, keys through
 * INT 16h. Each call goes through biosCall, which returns the results as a copy and restores the
 * machine's registers.
 */
#include "machine/dos/console.h"

#include "machine/machine.h"

namespace machine::dos {
namespace {
constexpr uint8_t kTab = 0x09;

// A BIOS call from inside a DOS service: the caller's registers survive it.
Regs biosCall(Machine& m, uint8_t vector, Regs in) {
  const Regs saved = m.regs();
  const Regs out = m.interrupt(vector, in);
  m.regs() = saved;
  return out;
}

void teletype(Machine& m, uint8_t byte) {
  Regs r;
  r.setAh(0x0E);
  r.setAl(byte);
  r.setBl(0x07);
  biosCall(m, 0x10, r);
}
}  // namespace

void writeToConsole(Machine& m, uint8_t byte) {
  if (byte != kTab) {
    teletype(m, byte);
    return;
  }
  const uint8_t page = m.memory().read8(bda::kActivePage);
  const uint8_t column = uint8_t(m.memory().read16(bda::cursorPosition(page)));
  // Tabs become spaces up to the next multiple of 8: column 5 gives 3 spaces, column 8 gives 8.
  // The count is fixed before the first space moves the cursor.
  for (int n = 8 - column % 8; n > 0; --n) teletype(m, ' ');
}

void writeToConsole(Machine& m, std::span<const uint8_t> bytes) {
  for (const uint8_t b : bytes) writeToConsole(m, b);
}

uint16_t readKeyFromBios(Machine& m) {
  Regs r;
  r.setAh(0x00);
  return biosCall(m, 0x16, r).ax;
}

std::optional<uint16_t> peekKeyFromBios(Machine& m) {
  Regs r;
  r.setAh(0x01);
  const Regs out = biosCall(m, 0x16, r);
  // The BIOS sets the zero flag when no key waits; AX then holds no key.
  if (out.zero()) return std::nullopt;
  return out.ax;
}

bool keyWaiting(Machine& m) {
  Regs r;
  r.setAh(0x01);
  return !biosCall(m, 0x16, r).zero();
}

}  // namespace machine::dos
