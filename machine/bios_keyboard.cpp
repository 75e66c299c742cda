// Keyboard interrupt (scan codes into the 16-key buffer) and the keyboard services.
#include "machine/bios.h"
#include "machine/keyboard.h"
#include "machine/machine.h"

namespace machine {

namespace {
// Each key takes two bytes, and the offset wraps to the start on reaching the end, making the
// buffer a ring.
uint16_t nextSlot(uint16_t offset) {
  offset = uint16_t(offset + 2);
  return offset >= bda::kKeyBufferEnd ? bda::kKeyBufferStart : offset;
}

// A press sets the key's bit and a release clears it; other keys leave the flags alone. Left and
// right shift have separate bits, so releasing one does not cancel the other.
void updateShiftState(Memory& mem, uint8_t code) {
  const bool released = code & scan::kBreak;
  uint8_t bit = 0;
  switch (code & 0x7F) {
    case scan::kRightShift:
      bit = 0x01;
      break;
    case scan::kLeftShift:
      bit = 0x02;
      break;
    case scan::kCtrl:
      bit = 0x04;
      break;
    case scan::kAlt:
      bit = 0x08;
      break;
    default:
      return;
  }
  const uint8_t flags = mem.read8(bda::kShiftFlags);
  mem.write8(bda::kShiftFlags, released ? uint8_t(flags & ~bit) : uint8_t(flags | bit));
}

bool isShiftKey(uint8_t code) {
  const uint8_t make = code & 0x7F;
  return make == scan::kLeftShift || make == scan::kRightShift || make == scan::kCtrl ||
         make == scan::kAlt;
}

void keyboardInterrupt(Machine& m) {
  Memory& mem = m.memory();
  const uint8_t code = m.in(0x60);
  updateShiftState(mem, code);
  if (!(code & scan::kBreak) && !isShiftKey(code)) {
    const uint16_t tail = mem.read16(bda::kKeyBufferTail);
    // One slot always stays unused: if the tail could catch up with the head, a full buffer would
    // look empty.
    const uint16_t next = nextSlot(tail);
    // A full buffer drops the key (a PC beeps).
    if (next != mem.read16(bda::kKeyBufferHead)) {
      // The scan code goes in the high byte and the character in the low byte, ready to be loaded
      // into AX.
      mem.write16(bda::at(tail), uint16_t((code << 8) | m.keyboard().latchedCharacter()));
      mem.write16(bda::kKeyBufferTail, next);
    }
  }
  // The interrupt is acknowledged even for releases and dropped keys, since otherwise the
  // controller would hold back further ones.
  m.out(0x20, 0x20);
}

void keyboardServices(Machine& m) {
  Regs& r = m.regs();
  Memory& mem = m.memory();
  switch (r.ah()) {
    case 0x00:
    case 0x10: {
      // Interrupts must be on during the wait, because keyboardInterrupt is what fills the buffer.
      m.sti();
      m.waitForKeyInBuffer();
      m.cli();
      const uint16_t head = mem.read16(bda::kKeyBufferHead);
      r.ax = mem.read16(bda::at(head));
      mem.write16(bda::kKeyBufferHead, nextSlot(head));
      break;
    }
    case 0x01:
    case 0x11:
      biosKeyStatus(m);
      break;
    case 0x02:
      r.setAl(mem.read8(bda::kShiftFlags));
      break;
    default:
      break;
  }
}
}  // namespace

// Peeks at the next key without removing it. The zero flag is set when the buffer is empty, and AX
// is then left unchanged.
void biosKeyStatus(Machine& m) {
  Regs& r = m.regs();
  const Memory& mem = m.memory();
  const uint16_t head = mem.read16(bda::kKeyBufferHead);
  const bool empty = head == mem.read16(bda::kKeyBufferTail);
  if (!empty) r.ax = mem.read16(bda::at(head));
  r.setZero(empty);
}

void installBiosKeyboard(Machine& m) {
  m.setVector(0x09, m.placeCode(bios::kKeyboardHandler, keyboardInterrupt));
  m.setVector(0x16, m.placeCode(bios::kKeyboardService, keyboardServices));
}

}  // namespace machine
