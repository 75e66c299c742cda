// The BIOS keyboard interrupt: scan codes translated with the shift and lock state, the
// Alt + keypad codes, Ctrl+Break, Pause and Ctrl+Alt+Del.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/bios/bios.h"
#include "machine/keyboard_layout.h"
#include "machine/machine.h"
#include "tests/support/test_machine.h"

namespace {

using machine::FarPtr;
using machine::KeyPress;
using machine::Machine;
using machine::Regs;
namespace scan = machine::scan;

// A machine that is powered on and ready to take keyboard interrupts. Tests feed it through
// codes() or press() and read the outcome through buffer(), which also empties the BIOS buffer, or
// through shiftFlags().
struct Pc {
  Pc() : m(test::virtualClock()) {
    m.powerOn();
    // The interrupts need a stack to work on, and the keyboard's hardware interrupt is only taken
    // once sti() has enabled interrupts.
    m.cpu().ss = 0x1000;
    m.cpu().sp = 0xFFFE;
    m.sti();
  }
  // Takes raw bytes as the keyboard sends them. A release is the make code with bit 7 set, so 1Eh
  // is let go by 9Eh. The codes are queued first and then handled at the service point.
  void codes(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) m.keyboard().queueScanCode(b);
    m.servicePoint();
  }
  void press(const KeyPress& k) {
    machine::queueKeyPress(m.keyboard(), k);
    m.servicePoint();
  }
  // Service 11h reports an empty buffer through the zero flag without waiting. Service 10h takes
  // the key out but would wait for one, hence the check before each read. A second call returns
  // only keys that came in since.
  std::vector<uint16_t> buffer() {
    std::vector<uint16_t> words;
    for (;;) {
      Regs r;
      r.setAh(0x11);
      if (m.interrupt(0x16, r).zero()) return words;
      r.setAh(0x10);
      words.push_back(m.interrupt(0x16, r).ax);
    }
  }
  uint8_t shiftFlags() { return m.memory().read8(machine::bda::kShiftFlags); }
  Machine m;
};

KeyPress with(uint8_t make, bool shift, bool ctrl, bool alt, bool extended = false) {
  KeyPress k{make, shift, ctrl, alt, extended};
  return k;
}

TEST(BiosKeyboard, KeysTranslateWithShiftCtrlAndAlt) {
  // The expected word has the scan code in its high byte and the character in its low byte: 1Eh
  // and 'a' (61h) give 1E61h. Keys without a character have 0 in the low byte.
  const struct {
    KeyPress key;
    uint16_t word;
  } cases[] = {
      {with(0x1E, false, false, false), 0x1E61},        // a
      {with(0x1E, true, false, false), 0x1E41},         // A
      {with(0x1E, false, true, false), 0x1E01},         // Ctrl+A
      {with(0x1E, false, false, true), 0x1E00},         // Alt+A
      {with(0x2E, false, true, false), 0x2E03},         // Ctrl+C
      {with(0x02, true, false, false), 0x0221},         // !
      {with(0x02, false, false, true), 0x7800},         // Alt+1
      {with(0x03, false, true, false), 0x0300},         // Ctrl+2 gives NUL
      {with(0x1C, false, true, false), 0x1C0A},         // Ctrl+Enter
      {with(0x0E, false, true, false), 0x0E7F},         // Ctrl+Backspace
      {with(0x0F, true, false, false), 0x0F00},         // Shift+Tab
      {with(0x3B, false, false, false), 0x3B00},        // F1
      {with(0x3B, true, false, false), 0x5400},         // Shift+F1
      {with(0x44, false, true, false), 0x6700},         // Ctrl+F10
      {with(0x3C, false, false, true), 0x6900},         // Alt+F2
      {with(0x57, false, false, false), 0x8500},        // F11
      {with(0x48, false, false, false), 0x4800},        // keypad 8 without Num Lock: Up
      {with(0x48, true, false, false), 0x4838},         // with Shift: 8
      {with(0x48, true, false, false, true), 0x4800},   // the grey Up is never a digit
      {with(0x47, false, true, false, true), 0x7700},   // Ctrl+Home
      {with(0x35, false, false, false, true), 0x352F},  // keypad /
      {with(0x39, false, true, false), 0x3920},         // Ctrl+Space
  };
  for (const auto& c : cases) {
    // A new machine for each case, so that no shift state or leftover key carries over.
    Pc pc;
    pc.press(c.key);
    EXPECT_EQ(pc.buffer(), std::vector<uint16_t>{c.word})
        << std::hex << "make " << int(c.key.make) << " shift " << c.key.shift << " ctrl "
        << c.key.ctrl << " alt " << c.key.alt << " grey " << c.key.extended;
    EXPECT_EQ(pc.shiftFlags() & 0x0F, 0) << "every shift key let go again";
  }
  Pc pc;
  pc.press(with(0x02, false, true, false));  // Ctrl+1 gives nothing
  EXPECT_TRUE(pc.buffer().empty());
}

TEST(BiosKeyboard, LockKeysToggleOncePerPressAndShiftTheirKeys) {
  Pc pc;
  // Two make codes without a release between them are what a held key sends. BAh is the release of
  // 3Ah.
  pc.codes({scan::kCapsLock, scan::kCapsLock, 0xBA});  // a held key repeats: one toggle
  EXPECT_EQ(pc.shiftFlags() & 0x40, 0x40);
  pc.press(with(0x1E, false, false, false));
  // With Caps Lock on, the plain key gives 'A' (41h) and the shifted one 'a' (61h), while the
  // digit key still gives '1'.
  pc.press(with(0x1E, true, false, false));
  pc.press(with(0x02, false, false, false));
  EXPECT_EQ(pc.buffer(), (std::vector<uint16_t>{0x1E41, 0x1E61, 0x0231}))
      << "Caps Lock shifts letters only, Shift undoes it";
  // With Num Lock on, key 4Fh gives '1' (31h). Shift reverses that and gives the bare scan code of
  // End.
  pc.codes({scan::kNumLock, 0xC5});
  pc.press(with(0x4F, false, false, false));
  pc.press(with(0x4F, true, false, false));
  EXPECT_EQ(pc.buffer(), (std::vector<uint16_t>{0x4F31, 0x4F00}));
  pc.codes({scan::kInsert, 0xD2});
  EXPECT_EQ(pc.shiftFlags() & 0x80, 0) << "with Num Lock the key is a 0, not Insert";
  EXPECT_EQ(pc.buffer(), std::vector<uint16_t>{0x5230});
  // The E0h prefix marks the grey key and has to come before the make code and the release alike.
  pc.codes({scan::kExtended, scan::kInsert, scan::kExtended, 0xD2});
  EXPECT_EQ(pc.shiftFlags() & 0x80, 0x80) << "the grey Insert toggles the insert state";
  EXPECT_EQ(pc.buffer(), std::vector<uint16_t>{0x5200});
}

TEST(BiosKeyboard, AltAndKeypadDigitsTypeAnyCharacter) {
  Pc pc;
  KeyPress cyrillicA;
  cyrillicA.altCode = 0xA0;  // cp866 'а'
  pc.press(cyrillicA);
  KeyPress seven;
  seven.altCode = 7;
  pc.press(seven);
  // A character typed by its number has no key of its own, so the scan code in the high byte is 0.
  EXPECT_EQ(pc.buffer(), (std::vector<uint16_t>{0x00A0, 0x0007}));
  pc.codes({scan::kAlt, 0xB8});  // Alt alone stores nothing
  EXPECT_TRUE(pc.buffer().empty());
}

TEST(BiosKeyboard, OldServicesSkipTheEnhancedKeys) {
  Pc pc;
  // F11 goes in first, so the old read has to drop it to reach the 'a' behind it.
  pc.press(with(0x57, false, false, false));  // F11
  pc.press(with(0x1E, false, false, false));
  Regs r;
  r.setAh(0x00);
  EXPECT_EQ(pc.m.interrupt(0x16, r).ax, 0x1E61);
}

TEST(BiosKeyboard, CtrlBreakEmptiesTheBufferSetsTheFlagAndCallsInt1B) {
  Pc pc;
  int breaks = 0;
  // Points the break interrupt at a counter, so the test sees how often the BIOS calls it.
  pc.m.setVector(0x1B, pc.m.placeCode({0x5000, 0}, [&](Machine&) { ++breaks; }));
  // Gives the break something to discard from the buffer.
  pc.press(with(0x1E, false, false, false));
  // Ctrl+Pause as a keyboard sends it: Ctrl, E0h 46h.
  pc.codes({scan::kCtrl, scan::kExtended, scan::kScrollLock, scan::kExtended, 0xC6, 0x9D});
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(pc.m.memory().read8(machine::bda::kBreakFlag) & 0x80, 0x80);
  EXPECT_EQ(pc.buffer(), std::vector<uint16_t>{0x0000}) << "the typed-ahead 'a' is gone";
  EXPECT_EQ(pc.shiftFlags() & 0x10, 0) << "Scroll Lock did not toggle";
}

// A host that presses its keys when the guest waits, as the front-ends do.
struct Presser : machine::HostLink {
  // One list of scan codes for each wait. onKeyWait() queues the front list and removes it, so the
  // next wait gets the next key.
  std::vector<std::vector<uint8_t>> presses;
  int waits = 0;
  void onDeadline(Machine&) override {}
  void onKeyWait(Machine& m) override {
    ++waits;
    if (presses.empty()) m.powerOffNow();
    for (uint8_t b : presses.front()) m.keyboard().queueScanCode(b);
    presses.erase(presses.begin());
  }
  void sleepUntil(Machine&, uint64_t) override {}
};

TEST(BiosKeyboard, PauseHoldsTheMachineUntilTheNextKeyWhichIsNotKept) {
  Pc pc;
  Presser host;
  // The first key, 'a', ends the pause. The second, 'b', answers the wait that the INT 16h read
  // below begins.
  host.presses = {{0x1E, 0x9E}, {0x30, 0xB0}};
  pc.m.setHost(&host);
  // Pause sends its make and release codes in one go. They contain the codes of Ctrl and Num Lock,
  // which must not act as those keys; mask 24h below covers both flags, 04h for Ctrl and 20h for
  // Num Lock.
  pc.codes({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5});
  EXPECT_EQ(host.waits, 1) << "the pause waited for a key";
  EXPECT_EQ(pc.m.memory().read8(machine::bda::kKeysHeld) & 0x08, 0) << "and ended";
  EXPECT_EQ(pc.shiftFlags() & 0x24, 0) << "neither Ctrl nor Num Lock is left on";
  Regs r;
  r.setAh(0x00);
  EXPECT_EQ(pc.m.interrupt(0x16, r).ax, 0x3062) << "the 'a' that ended the pause was dropped";
  // The host is destroyed before pc, being declared after it, so the machine must let go of the
  // pointer first.
  pc.m.setHost(nullptr);
}

TEST(BiosKeyboard, CtrlAltDelRebootsThroughTheResetAddressWithTheWarmBootFlag) {
  Pc pc;
  bool reset = false;
  // Takes the place of the code at the reset address. The flag is checked in here because it must
  // already be set when the reset code starts, and the throw leaves the machine as a reboot would.
  pc.m.placeCode(machine::bios::kResetAddress, [&](Machine& mm) {
    reset = true;
    EXPECT_EQ(mm.memory().read16(machine::bda::kWarmBootFlag), 0x1234);
    throw machine::Reboot{};
  });
  // Only queued here. The service point inside codes() handles Ctrl, Alt and Del in order, so the
  // exception comes out of that call.
  pc.m.keyboard().queueScanCode(scan::kCtrl);
  pc.m.keyboard().queueScanCode(scan::kAlt);
  EXPECT_THROW(pc.codes({scan::kExtended, scan::kDelete}), machine::Reboot);
  EXPECT_TRUE(reset);
}

TEST(KeyLayout, EveryPrintableCharacterHasAKeyThatGivesIt) {
  for (int c = 0x20; c < 0x7F; ++c) {
    const auto key = machine::keyForCharacter(uint8_t(c));
    ASSERT_TRUE(key) << char(c);
    Pc pc;
    pc.press(*key);
    // The word must pair the key's own make code with the character: for 'a' that is 1Eh << 8 |
    // 61h = 1E61h.
    EXPECT_EQ(pc.buffer(), std::vector<uint16_t>{uint16_t(key->make << 8 | c)}) << char(c);
  }
  EXPECT_FALSE(machine::keyForCharacter(0x80));
  EXPECT_FALSE(machine::keyForCharacter(0));
}

}  // namespace
