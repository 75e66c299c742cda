// The keyboard status read without the call through the vector leaves the machine exactly as
// the real INT 16h call does, and a resident hook on INT 16h or INT 09h gets the real call.
#include <gtest/gtest.h>

#include <cstring>

#include "machine/machine.h"

namespace {

using machine::Machine;

struct PoweredOn {
  explicit PoweredOn(bool keyWaiting) {
    m.powerOn();
    m.cpu().ss = 0x3000;
    m.cpu().sp = 0x0200;
    if (keyWaiting) {
      m.keyboard().pressAndRelease(0x15);
      m.servicePoint();  // IRQ1 puts it into the buffer
    }
    m.regs().ax = 0x0100;
    m.regs().bx = 0x1234;
  }
  Machine m;
};

TEST(KeyStatus, TheShortWayLeavesTheMachineAsTheRealCallDoes) {
  for (const bool keyWaiting : {false, true}) {
    PoweredOn real(keyWaiting), fast(keyWaiting);
    for (int i = 0; i < 3; ++i) {
      real.m.regs().setAh(0x01);
      real.m.interrupt(0x16);
      fast.m.regs().setAh(0x01);
      fast.m.interruptKeyStatus();
    }
    const machine::Regs& a = real.m.regs();
    const machine::Regs& b = fast.m.regs();
    EXPECT_EQ(a.ax, b.ax) << keyWaiting;
    EXPECT_EQ(a.bx, b.bx);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.zero(), !keyWaiting);
    EXPECT_EQ(real.m.cpu().sp, fast.m.cpu().sp);
    EXPECT_EQ(real.m.now(), fast.m.now());
    EXPECT_EQ(0, std::memcmp(real.m.memory().at(0u), fast.m.memory().at(0u), 0x100000))
        << "memory differs (the frames below SS:SP, the key buffer)";
  }
}

// The drawing done before a poll is spent with it as one sum where nothing falls due: over
// polls that pass timer ticks, with a key arriving midway and at every pace (free work too),
// the machine ends as spend then the status leave it: carry, clock, ticks, and memory to the
// handlers' pushes below the stack, whose registers are those of the order kept.
TEST(KeyStatus, DrawingSpentWithThePollLeavesTheMachineAsSpendingItFirst) {
  constexpr uint64_t kStampNanos = 257'500;
  for (const double pace : {1.0, 3.3, 0.0}) {
    machine::MachineConfig config;
    config.clock = machine::ClockKind::kVirtual;
    config.pcSpeed = pace;
    Machine apart(config), together(config);
    for (Machine* m : {&apart, &together}) {
      m->powerOn();
      m->cpu().ss = 0x3000;
      m->cpu().sp = 0x0200;
    }
    const Machine::SplitCost drawing = together.splitCost(kStampNanos);
    const uint32_t ticksBefore = apart.memory().read32(machine::bda::kTickCount);
    int keys = 0;
    for (int i = 0; i < 3000; ++i) {
      if (i == 1234) {
        apart.keyboard().pressAndRelease(0x15);
        together.keyboard().pressAndRelease(0x15);
      }
      apart.spend(kStampNanos);
      apart.regs().setAh(0x01);
      apart.interruptKeyStatus();
      together.keyStatusAfter(drawing);
      ASSERT_EQ(apart.now(), together.now()) << "poll " << i << " at pace " << pace;
      ASSERT_EQ(apart.costCarry(), together.costCarry()) << "poll " << i;
      ASSERT_EQ(apart.regs().flags, together.regs().flags) << "poll " << i;
      keys += together.regs().zero() ? 0 : 1;
    }
    EXPECT_EQ(keys, 3000 - 1234) << "the key stays in the buffer, seen by every poll after it";
    const uint32_t ticks = apart.memory().read32(machine::bda::kTickCount) - ticksBefore;
    EXPECT_GE(ticks, pace > 0 ? 4u : 0u) << "the polls pass timer ticks at pace " << pace;
    EXPECT_EQ(apart.cpu().sp, together.cpu().sp);
    EXPECT_EQ(0, std::memcmp(apart.memory().at(0u), together.memory().at(0u), 0x100000))
        << "memory differs at pace " << pace;
  }
}

TEST(KeyStatus, AResidentHookOnEitherVectorGetsTheRealCall) {
  for (const uint8_t vector : {uint8_t(0x16), uint8_t(0x09)}) {
    PoweredOn pc(false);
    int calls = 0;
    const machine::FarPtr previous = pc.m.vector(vector);
    pc.m.setVector(vector, pc.m.placeCode({0x5000, 0x20}, [&, previous](Machine& m) {
      ++calls;
      m.farJump(previous);
    }));
    pc.m.regs().setAh(0x01);
    pc.m.interruptKeyStatus();
    EXPECT_TRUE(pc.m.regs().zero());
    if (vector == 0x16) {
      EXPECT_EQ(calls, 1);
    } else {
      // The INT 16h call went through its vector (to the BIOS) instead: no key, no IRQ1.
      EXPECT_EQ(calls, 0);
      pc.m.keyboard().pressAndRelease(0x15);
      pc.m.regs().setAh(0x01);
      pc.m.interruptKeyStatus();
      EXPECT_GE(calls, 1);
      EXPECT_FALSE(pc.m.regs().zero());
    }
  }
}

}  // namespace
