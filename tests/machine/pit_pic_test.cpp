// The timer chip and the interrupt controller on their own, as the ports drive them.
#include <gtest/gtest.h>

#include "machine/clock.h"
#include "machine/pic.h"
#include "machine/pit.h"

namespace {

using machine::Pic;
using machine::Pit;

TEST(Pit, ALatchedCountStaysUntilItsHighByteIsRead) {
  Pit pit;
  const uint64_t at = 5 * machine::kTickCounts + 0x1234;  // count 10000h - 1234h = EDCCh
  pit.out(0x43, 0x00, at);                                // latch channel 0
  EXPECT_EQ(pit.in(0x40, at + 500), 0xCC);
  EXPECT_EQ(pit.in(0x40, at + 900), 0xED);
  // Without a latch command a read latches by itself, at the low byte's time.
  EXPECT_EQ(pit.in(0x40, at + 0x100), 0xCC);
  EXPECT_EQ(pit.in(0x40, at + 0x300), 0xEC);
  // A latch command takes the count anew, even while one is held (kept as it was built).
  pit.out(0x43, 0x00, at);
  pit.out(0x43, 0x00, at + 0x1001);
  EXPECT_EQ(pit.in(0x40, at + 0x2000), 0xCB);
  EXPECT_EQ(pit.in(0x40, at + 0x2000), 0xDD);
  EXPECT_EQ(Pit::channel0Count(6 * machine::kTickCounts), 0);  // 65536, as a 16-bit count
  EXPECT_EQ(Pit::channel0Count(6 * machine::kTickCounts + 1), 0xFFFF);
}

TEST(Pit, AReloadIsLowThenHighByteAndAControlWordStartsAgain) {
  Pit pit;
  pit.out(0x43, 0x36, 0);  // channel 0, low then high byte
  pit.out(0x40, 0xFF, 0);
  pit.out(0x40, 0x12, 0);
  EXPECT_EQ(pit.reload(), 0x12FF);
  pit.out(0x40, 0x34, 0);  // a low byte alone
  pit.out(0x43, 0x36, 0);  // the control word: the next byte is a low byte again
  pit.out(0x40, 0x56, 0);
  EXPECT_EQ(pit.reload(), 0x1256);
  pit.out(0x43, 0x76, 0);  // channel 1: not ours
  pit.out(0x40, 0x78, 0);
  EXPECT_EQ(pit.reload(), 0x7856);
  pit.out(0x61, 0x03, 0);
  EXPECT_EQ(pit.in(0x61, 0), 0x03);
  pit.reset();
  EXPECT_EQ(pit.reload(), 0);
  EXPECT_EQ(pit.speakerPort(), 0);
}

TEST(Pic, TheTimerComesBeforeTheKeyboardAndAnEoiEndsTheFirstInService) {
  Pic pic;
  EXPECT_TRUE(pic.mayRaise(0));
  EXPECT_TRUE(pic.mayRaise(1));
  pic.raise(1);  // a key in service: a tick may still come, another key may not
  EXPECT_TRUE(pic.mayRaise(0));
  EXPECT_FALSE(pic.mayRaise(1));
  pic.raise(0);  // the tick nested in the key handler
  EXPECT_FALSE(pic.mayRaise(0));
  pic.out(0x20, 0x60);  // not the end-of-interrupt command
  EXPECT_FALSE(pic.mayRaise(0));
  pic.out(0x20, 0x20);  // ends the tick, the higher priority
  EXPECT_TRUE(pic.mayRaise(0));
  EXPECT_FALSE(pic.mayRaise(1));
  EXPECT_TRUE(pic.anyInService());
  pic.endOfInterrupt();
  EXPECT_FALSE(pic.anyInService());
  pic.endOfInterrupt();  // one too many: nothing in service stays nothing
  EXPECT_FALSE(pic.anyInService());
}

}  // namespace
