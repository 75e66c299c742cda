// The keyboard interrupt (scan codes into the 16-key buffer, translated with the shift and lock
// state as a PC BIOS does) and the keyboard services.
#include "machine/bios/bios.h"
#include "machine/bios/parts.h"
#include "machine/keyboard.h"
#include "machine/keyboard_layout.h"
#include "machine/power.h"

namespace machine {

namespace {
// 0040:0017
constexpr uint8_t kRightShiftDown = 0x01, kLeftShiftDown = 0x02, kCtrlDown = 0x04, kAltDown = 0x08,
                  kScrollLockOn = 0x10, kNumLockOn = 0x20, kCapsLockOn = 0x40, kInsertOn = 0x80;
// 0040:0018
constexpr uint8_t kPauseActive = 0x08, kScrollLockHeld = 0x10, kNumLockHeld = 0x20,
                  kCapsLockHeld = 0x40, kInsertHeld = 0x80;
// 0040:0096
constexpr uint8_t kE1Seen = 0x01, kE0Seen = 0x02, kRightCtrlDown = 0x04, kRightAltDown = 0x08;

uint16_t nextSlot(uint16_t offset) {
  offset = uint16_t(offset + 2);
  return offset >= bda::kKeyBufferEnd ? bda::kKeyBufferStart : offset;
}

// Returns false when the buffer is full (a PC beeps and drops the key).
bool storeWord(Memory& mem, uint16_t word) {
  const uint16_t tail = mem.read16(bda::kKeyBufferTail);
  const uint16_t next = nextSlot(tail);
  if (next == mem.read16(bda::kKeyBufferHead)) return false;
  mem.write16(bda::at(tail), word);
  mem.write16(bda::kKeyBufferTail, next);
  return true;
}

void setBits(Memory& mem, FarPtr at, uint8_t bits, bool on) {
  const uint8_t v = mem.read8(at);
  mem.write8(at, on ? uint8_t(v | bits) : uint8_t(v & ~bits));
}

// Ctrl+Break: the buffer is emptied, the break flag set, INT 1Bh told, and a 0000h word stored
// so that a program waiting for a key wakes.
void ctrlBreak(bios::Board& m) {
  Memory& mem = m.memory();
  mem.write16(bda::kKeyBufferHead, mem.read16(bda::kKeyBufferTail));
  setBits(mem, bda::kBreakFlag, 0x80, true);
  m.interrupt(0x1B);
  storeWord(mem, 0x0000);
}

// Ctrl+Alt+Del: a warm boot through the processor's reset address.
[[noreturn]] void ctrlAltDel(bios::Board& m) {
  m.memory().write16(bda::kWarmBootFlag, 0x1234);
  m.farJump(bios::kResetAddress);
  throw Reboot{};  // the reset code never returns
}

// Pause: output stops until the next key, which is not kept. Interrupts are on meanwhile so
// that the timer runs and the next key's interrupt (nested in this one) can end the pause.
void pause(bios::Board& m) {
  Memory& mem = m.memory();
  setBits(mem, bda::kKeysHeld, kPauseActive, true);
  m.out(0x20, 0x20);
  m.sti();
  // The host waits as for a key at the prompt: a paused machine costs it nothing.
  m.waitForInput([&mem] { return (mem.read8(bda::kKeysHeld) & kPauseActive) == 0; },
                 "the machine is paused and no key can come to end the pause");
  m.cli();
}

// Shift, Ctrl and Alt. Returns whether the code was one of them.
bool shiftKey(bios::Board& m, uint8_t make, bool released, bool extended) {
  Memory& mem = m.memory();
  switch (make) {
    case scan::kRightShift:
      setBits(mem, bda::kShiftFlags, kRightShiftDown, !released);
      return true;
    case scan::kLeftShift:
      setBits(mem, bda::kShiftFlags, kLeftShiftDown, !released);
      return true;
    case scan::kCtrl:
      setBits(mem, bda::kShiftFlags, kCtrlDown, !released);
      if (extended) setBits(mem, bda::kKeyboardStatus, kRightCtrlDown, !released);
      return true;
    case scan::kAlt: {
      setBits(mem, bda::kShiftFlags, kAltDown, !released);
      if (extended) setBits(mem, bda::kKeyboardStatus, kRightAltDown, !released);
      // Alt let go after keypad digits: the character with that code.
      const uint8_t code = mem.read8(bda::kAltKeypadCode);
      if (released && code != 0) storeWord(mem, code);
      if (released) mem.write8(bda::kAltKeypadCode, 0);
      return true;
    }
    default:
      return false;
  }
}

// Caps Lock, Num Lock, Scroll Lock: each press toggles, a held key's repeats do not.
bool lockKey(Memory& mem, uint8_t make, bool released) {
  uint8_t state = 0, held = 0;
  switch (make) {
    case scan::kCapsLock:
      state = kCapsLockOn, held = kCapsLockHeld;
      break;
    case scan::kNumLock:
      state = kNumLockOn, held = kNumLockHeld;
      break;
    case scan::kScrollLock:
      state = kScrollLockOn, held = kScrollLockHeld;
      break;
    default:
      return false;
  }
  if (released) {
    setBits(mem, bda::kKeysHeld, held, false);
  } else if (!(mem.read8(bda::kKeysHeld) & held)) {
    setBits(mem, bda::kKeysHeld, held, true);
    mem.write8(bda::kShiftFlags, uint8_t(mem.read8(bda::kShiftFlags) ^ state));
  }
  return true;
}

// The word a key gives in the current shift state (layout::kNone: nothing). Alt with keypad
// digits adds the digit to the code being typed instead.
uint16_t keyWord(Memory& mem, uint8_t make, bool extended) {
  const uint8_t flags = mem.read8(bda::kShiftFlags);
  const bool shift = flags & (kLeftShiftDown | kRightShiftDown);
  const layout::KeyWords k = layout::wordsOf(make);
  const bool keypad = !extended && layout::isKeypadDigitKey(make);
  if (flags & kAltDown) {
    if (keypad) {
      const uint8_t digit = uint8_t(k.shift);
      if (digit >= '0' && digit <= '9') {
        const uint8_t code = mem.read8(bda::kAltKeypadCode);
        mem.write8(bda::kAltKeypadCode, uint8_t(code * 10 + (digit - '0')));
      }
      return layout::kNone;
    }
    return k.alt;
  }
  if (flags & kCtrlDown) return k.ctrl;
  // A grey cursor key is never a digit; the keypad's are while Num Lock or Shift (not both).
  if (extended && layout::isKeypadDigitKey(make)) return k.plain;
  if (keypad) return shift != bool(flags & kNumLockOn) ? k.shift : k.plain;
  if (layout::isLetterKey(make)) return shift != bool(flags & kCapsLockOn) ? k.shift : k.plain;
  return shift ? k.shift : k.plain;
}

// Returns whether the interrupt controller was already told the interrupt is over.
bool translate(bios::Board& m, uint8_t code) {
  Memory& mem = m.memory();
  const uint8_t status = mem.read8(bda::kKeyboardStatus);
  if (code == scan::kExtended) {
    mem.write8(bda::kKeyboardStatus, uint8_t(status | kE0Seen));
    return false;
  }
  if (code == scan::kPausePrefix) {
    mem.write8(bda::kKeyboardStatus, uint8_t(status | kE1Seen));
    return false;
  }
  const bool extended = status & kE0Seen;
  mem.write8(bda::kKeyboardStatus, uint8_t(status & ~kE0Seen));
  const uint8_t make = code & 0x7F;
  const bool released = code & scan::kBreak;
  if (status & kE1Seen) {
    // E1h 1Dh 45h presses Pause; E1h 9Dh C5h lets it go.
    if (make == scan::kCtrl) return false;
    mem.write8(bda::kKeyboardStatus, uint8_t(status & ~(kE1Seen | kE0Seen)));
    if (make == scan::kNumLock && !released) {
      pause(m);
      return true;
    }
    return false;
  }
  // The fake Shift codes an enhanced keyboard sends around its grey keys.
  if (extended && (make == scan::kLeftShift || make == scan::kRightShift)) return false;
  if (shiftKey(m, make, released, extended)) return false;
  const uint8_t flags = mem.read8(bda::kShiftFlags);
  // Ctrl+Break (Ctrl with Scroll Lock, which the Pause key's E0h 46h is too).
  if ((flags & kCtrlDown) && make == scan::kScrollLock) {
    if (!released) ctrlBreak(m);
    return false;
  }
  if (lockKey(mem, make, released)) return false;
  if (make == scan::kInsert && released) setBits(mem, bda::kKeysHeld, kInsertHeld, false);
  if (released) return false;
  if (mem.read8(bda::kKeysHeld) & kPauseActive) {
    setBits(mem, bda::kKeysHeld, kPauseActive, false);  // the key that ends a pause is not kept
    return false;
  }
  if ((flags & kCtrlDown) && (flags & kAltDown) && make == scan::kDelete) ctrlAltDel(m);
  const uint16_t word = keyWord(mem, make, extended);
  if (word == layout::kNone) return false;
  // Insert toggles its state when it acts as Insert (not as the keypad's 0).
  if (make == scan::kInsert && uint8_t(word) == 0 && !(flags & (kCtrlDown | kAltDown)) &&
      !(mem.read8(bda::kKeysHeld) & kInsertHeld)) {
    setBits(mem, bda::kKeysHeld, kInsertHeld, true);
    mem.write8(bda::kShiftFlags, uint8_t(flags ^ kInsertOn));
  }
  storeWord(mem, word);
  return false;
}

void keyboardInterrupt(bios::Board& m) {
  const uint8_t code = m.in(0x60);
  if (!translate(m, code)) m.out(0x20, 0x20);
}

// Keys of the enhanced keyboard (F11, F12, Ctrl or Alt with Tab and the keypad) reach only
// the extended services 10h and 11h; the old ones skip them.
bool enhancedOnly(uint16_t word) {
  return (word >> 8) > 0x84;
}

void dropEnhancedAtHead(Memory& mem) {
  for (;;) {
    const uint16_t head = mem.read16(bda::kKeyBufferHead);
    if (head == mem.read16(bda::kKeyBufferTail) || !enhancedOnly(mem.read16(bda::at(head)))) {
      return;
    }
    mem.write16(bda::kKeyBufferHead, nextSlot(head));
  }
}

void keyboardServices(bios::Board& m) {
  Regs& r = m.regs();
  Memory& mem = m.memory();
  switch (r.ah()) {
    case 0x00:
    case 0x10: {
      const bool old = r.ah() == 0x00;
      for (;;) {
        m.sti();
        m.waitForKeyInBuffer();
        m.cli();
        const uint16_t head = mem.read16(bda::kKeyBufferHead);
        r.ax = mem.read16(bda::at(head));
        mem.write16(bda::kKeyBufferHead, nextSlot(head));
        if (!old || !enhancedOnly(r.ax)) break;
      }
      break;
    }
    case 0x01:
    case 0x11:
      biosKeyStatus(m);
      break;
    case 0x02:
      r.setAl(mem.read8(bda::kShiftFlags));
      break;
    case 0x05:  // store a keystroke: AL 0 when stored, 1 when the buffer is full
      r.setAl(storeWord(mem, r.cx) ? 0 : 1);
      break;
    case 0x12: {
      const uint8_t held = mem.read8(bda::kKeysHeld);
      const uint8_t status = mem.read8(bda::kKeyboardStatus);
      r.setAl(mem.read8(bda::kShiftFlags));
      r.setAh(uint8_t((held & 0x70) | (status & kRightAltDown ? 0x08 : 0) |
                      (status & kRightCtrlDown ? 0x04 : 0)));
      break;
    }
    default:
      break;
  }
}
}  // namespace

void biosKeyStatus(bios::Board& m) {
  Regs& r = m.regs();
  Memory& mem = m.memory();
  if (r.ah() == 0x01) dropEnhancedAtHead(mem);
  const uint16_t head = mem.read16(bda::kKeyBufferHead);
  const bool empty = head == mem.read16(bda::kKeyBufferTail);
  if (!empty) r.ax = mem.read16(bda::at(head));
  r.setZero(empty);
}

void installBiosKeyboard(bios::Board& m) {
  m.setVector(0x09, m.placeCode(bios::kKeyboardHandler, keyboardInterrupt));
  m.setVector(0x16, m.placeCode(bios::kKeyboardService, keyboardServices));
}

}  // namespace machine
