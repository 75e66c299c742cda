#pragma once
// Where the timer interrupt's return frame lies when the tick handler runs, found as a real
// saver can find it on any BIOS: measured once at installation (a probe on INT 08h and one
// on INT 1Ch see the same tick), then checked at every activation before it is bent. The
// same decisions serve vornapc's handlers and the DOS build's.
#include <cstdint>
#include <optional>

namespace saver {

struct CodeAddress {
  uint16_t segment = 0;
  uint16_t offset = 0;
  friend constexpr bool operator==(CodeAddress, CodeAddress) = default;
};

// What the probes saw on one tick: INT 08h's entry, then INT 1Ch's entry and its own return
// frame (an address in the BIOS timer handler, the flags it had there); and INT 1Ch's return
// address on the tick after.
struct TimerProbe {
  uint16_t timerSs = 0, timerSp = 0;
  uint16_t tickSs = 0, tickSp = 0;
  CodeAddress tickReturn;
  uint16_t tickFlags = 0;
  CodeAddress nextTickReturn;
};

struct TimerFrameLayout {
  // Bytes from INT 1Ch's entry SP up to the timer interrupt's frame: 12 on a PC BIOS (INT
  // 1Ch's frame and three words of the BIOS handler), more under INT 08h hooks loaded
  // before the saver that call the BIOS. 0 when the measure failed: the saver never bends.
  uint16_t distance = 0;
  CodeAddress timerEntry;  // INT 08h as found at installation: the BIOS timer handler
  CodeAddress tickReturn;  // where that handler's INT 1Ch returns
  // The same on both ticks, as in a BIOS's code: the tick handler then must be called from
  // there, not by a tick hook loaded after the saver (whose PUSHF and CALL FAR would move
  // the frame six bytes further up than measured).
  bool tickReturnFixed = false;
};

// The layout the probe shows; distance 0 unless SS is the same at both entries (no stack
// switch), INT 1Ch came from interrupt-time code (interrupts off) and the distance is even,
// from 6 (INT 1Ch's own frame) to 64 bytes.
TimerFrameLayout measureTimerFrame(const TimerProbe& probe, CodeAddress timerEntry);

constexpr uint16_t kInterruptFlag = 0x0200;

// The words found at the measured distance, taken for the frame of the interrupt that the
// timer broke into only when: the layout is known; the tick handler's own frame has the
// interrupts off (INT 1Ch called from the BIOS timer handler, not by a program) and, where the
// BIOS's return address was fixed, returns there; the frame
// lies inside the stack segment; its flags word is one a 386 pushes for code running with
// interrupts on (IF and bit 1 set, bits 3, 5 and 15 clear); and its return address is not
// in the BIOS timer handler (which it would be, one frame too low, under an INT 1Ch hook
// loaded after the saver that calls it with PUSHF and CALL FAR).
struct TickEntry {
  uint16_t sp = 0;        // at INT 1Ch's entry
  uint16_t ownFlags = 0;  // the flags word of INT 1Ch's frame (SP + 4)
  CodeAddress ownReturn;  // its return address (SP, SP + 2)
};
struct FrameWords {
  uint16_t ip = 0, cs = 0, flags = 0;
};

// SP + distance, where the frame must lie, or nothing when the layout is unknown or the
// frame would pass the end of the stack segment.
std::optional<uint16_t> timerFrameOffset(const TimerFrameLayout& layout, const TickEntry& entry);
bool isTimerFrame(const TimerFrameLayout& layout, const TickEntry& entry, const FrameWords& frame);

}  // namespace saver
