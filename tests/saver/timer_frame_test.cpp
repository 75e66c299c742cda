// The timer frame finder's decisions: what the probes' tick must show for a layout, and what
// the words at the measured distance must look like to be bent.
#include "saver/timer_frame.h"

#include <gtest/gtest.h>

namespace {

using saver::CodeAddress;
using saver::FrameWords;
using saver::TickEntry;
using saver::TimerFrameLayout;
using saver::TimerProbe;

// The handler's entry lies 8 bytes before the return address of its INT 1Ch, in the same segment,
// so the check below can tell addresses inside the handler from the rest of the BIOS.
constexpr CodeAddress kBiosTimer{0xF000, 0xFEA5};
constexpr CodeAddress kAfterInt1C{0xF000, 0xFEAD};

TimerProbe pcBiosTick() {
  // The stack pointer falls from 0x0FF0 at INT 08h to 0x0FE4 at INT 1Ch, 12 bytes: three pushed
  // words and the 6-byte interrupt frame. Flags 0x0046 have the interrupt bit (0x0200) clear, as
  // inside a hardware interrupt. The last address is the return seen on the following tick.
  return {0x0700, 0x0FF0, 0x0700, 0x0FE4, kAfterInt1C, 0x0046, kAfterInt1C};
}

// The PC BIOS's tick with one thing changed.
TimerProbe pcBiosTickWith(void (*change)(TimerProbe&)) {
  // Each call starts from a fresh tick, so no case inherits another's change.
  TimerProbe probe = pcBiosTick();
  change(probe);
  return probe;
}

TEST(TimerFrameMeasure, TakesTheDistanceOnlyFromATickThatLooksLikeOne) {
  const struct {
    const char* what;
    TimerProbe probe;
    // 0 stands for a tick that gives no usable distance. Lowering the tick's SP lengthens the
    // distance: 6 less gives 12 + 6 = 18, 60 less gives 72, over the limit; 8 more leaves 4, too
    // short for a 6-byte frame.
    uint16_t distance;
  } cases[] = {
      {"a PC BIOS: three words and INT 1Ch's frame", pcBiosTick(), 12},
      {"a hook before: PUSHF, CALL FAR", pcBiosTickWith([](TimerProbe& p) { p.tickSp -= 6; }), 18},
      {"the BIOS moved to a stack of its own",
       pcBiosTickWith([](TimerProbe& p) { p.tickSs = 0x9000; }), 0},
      {"INT 1Ch with interrupts on", pcBiosTickWith([](TimerProbe& p) { p.tickFlags = 0x0246; }),
       0},
      {"an odd distance", pcBiosTickWith([](TimerProbe& p) { p.tickSp += 1; }), 0},
      {"less than INT 1Ch's own frame", pcBiosTickWith([](TimerProbe& p) { p.tickSp += 8; }), 0},
      {"more than 64 bytes", pcBiosTickWith([](TimerProbe& p) { p.tickSp -= 60; }), 0},
      {"INT 1Ch above INT 08h", pcBiosTickWith([](TimerProbe& p) { p.tickSp = 0x0FF8; }), 0},
  };
  for (const auto& c : cases) {
    const TimerFrameLayout layout = saver::measureTimerFrame(c.probe, kBiosTimer);
    EXPECT_EQ(layout.distance, c.distance) << c.what;
    // The two addresses are reported even when the distance is refused.
    EXPECT_EQ(layout.timerEntry, kBiosTimer);
    EXPECT_EQ(layout.tickReturn, kAfterInt1C);
  }
  // The return counts as fixed when two successive ticks show the same address.
  EXPECT_TRUE(saver::measureTimerFrame(pcBiosTick(), kBiosTimer).tickReturnFixed);
  TimerProbe moving = pcBiosTick();
  // Only the second tick's return differs, which clears the fixed mark but leaves the distance
  // usable.
  moving.nextTickReturn.offset = 0x0042;  // a return address that is not in code of its own
  EXPECT_FALSE(saver::measureTimerFrame(moving, kBiosTimer).tickReturnFixed);
  EXPECT_EQ(saver::measureTimerFrame(moving, kBiosTimer).distance, 12);
}

TEST(TimerFrameCheck, BendsOnlyWhatLooksLikeTheInterruptedProgramsFrame) {
  const TimerFrameLayout pc = saver::measureTimerFrame(pcBiosTick(), kBiosTimer);
  TimerFrameLayout unknown = pc;
  unknown.distance = 0;
  TimerFrameLayout moving = pc;
  // Without a fixed return the caller's address is no longer compared, so the hook's call below
  // passes.
  moving.tickReturnFixed = false;
  const TickEntry tick{0xFF00, 0x0046, kAfterInt1C};
  const TickEntry fromAHook{0xFF00, 0x0046, {0x2345, 0x0107}};
  // Offset, segment and flags, in the order an interrupt leaves them upward from SP.
  const FrameWords program{0x1234, 0x5678, 0x0246};
  const struct {
    const char* what;
    TimerFrameLayout layout;
    TickEntry entry;
    FrameWords frame;
    // The frame takes 6 bytes from SP + 12: SP 0xFFEE ends exactly at 0x10000 and passes, SP
    // 0xFFF0 would run past it. For BIOS addresses, 0xFEB4 is refused as inside the handler, while
    // 0xFEAD + 33 = 0xFECE is accepted.
    bool bent;
  } cases[] = {
      {"a program waiting with interrupts on", pc, tick, program, true},
      {"its arithmetic flags and direction are its own", pc, tick, {0x1234, 0x5678, 0x0ED7}, true},
      {"the layout could not be measured", unknown, tick, program, false},
      {"INT 1Ch called with interrupts on", pc, {0xFF00, 0x0246, kAfterInt1C}, program, false},
      {"the frame would pass the stack segment's end",
       pc,
       {0xFFF0, 0x0046, kAfterInt1C},
       program,
       false},
      {"the frame ends at the segment's end", pc, {0xFFEE, 0x0046, kAfterInt1C}, program, true},
      {"called by a tick hook, not the BIOS", pc, fromAHook, program, false},
      {"called by anyone, where the return was never fixed", moving, fromAHook, program, true},
      {"flags with interrupts off", pc, tick, {0x1234, 0x5678, 0x0046}, false},
      {"flags without bit 1", pc, tick, {0x1234, 0x5678, 0x0244}, false},
      {"flags with bit 15 (no 386 pushes it)", pc, tick, {0x1234, 0x5678, 0x8246}, false},
      {"flags with bit 3", pc, tick, {0x1234, 0x5678, 0x024A}, false},
      {"flags with bit 5", pc, tick, {0x1234, 0x5678, 0x0266}, false},
      {"the BIOS handler's own INT 1Ch frame", pc, tick, {0xFEAD, 0xF000, 0x0246}, false},
      {"inside the BIOS handler after its INT 1Ch", pc, tick, {0xFEB4, 0xF000, 0x0246}, false},
      {"at the BIOS handler's entry", pc, tick, {0xFEA5, 0xF000, 0x0246}, false},
      {"elsewhere in the BIOS (a keyboard wait)", pc, tick, {0xE82E, 0xF000, 0x0246}, true},
      {"just past the handler", pc, tick, {0xFEAD + 33, 0xF000, 0x0246}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(saver::isTimerFrame(c.layout, c.entry, c.frame), c.bent) << c.what;
  }
  // 0xFF00 + 12.
  EXPECT_EQ(saver::timerFrameOffset(pc, tick), 0xFF0C);
}

}  // namespace
