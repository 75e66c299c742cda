// Vectors, chaining, return frames, the timer tick and the keyboard interrupt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/bios/bios.h"
#include "machine/keyboard_layout.h"
#include "machine/machine.h"
#include "tests/support/test_machine.h"

namespace {

using machine::FarPtr;
using machine::Machine;
using machine::Regs;

// Checks how the emulated PC delivers interrupts: a vector leads to placed code, which may change
// registers, chain with farJump or rewrite the return frame on the stack. Powered supplies a
// switched-on machine on the virtual clock, with a stack at 1000:FFFE for those frames. Tests of
// hardware interrupts let time pass with waitUntil or a BIOS wait, or call servicePoint, so that
// due ticks and queued keys are delivered before the results are read.
struct Powered {
  Powered() : m(test::virtualClock()) {
    m.powerOn();
    m.cpu().ss = 0x1000;
    m.cpu().sp = 0xFFFE;
  }
  Machine m;
};

TEST(Vectors, InterruptRunsTheCodeTheVectorPointsAtAndChainsToThePreviousOne) {
  Powered pc;
  Machine& m = pc.m;
  std::vector<int> order;
  const FarPtr first = m.placeCode({0x5000, 0x0010}, [&](Machine& mm) {
    order.push_back(1);
    mm.regs().cx = 2;
  });
  m.setVector(0x60, first);
  // Read before the next setVector replaces it; otherwise the hook would jump to itself.
  const FarPtr previous = m.vector(0x60);
  m.setVector(0x60, m.placeCode({0x5000, 0x0000}, [&, previous](Machine& mm) {
    order.push_back(0);
    mm.regs().bx = 1;
    // The jump pushes nothing, so the first routine's return pops the frame of the INT and goes
    // back to the caller.
    mm.farJump(previous);
  }));
  const uint16_t sp = m.cpu().sp;
  const Regs out = m.interrupt(0x60, Regs{});
  EXPECT_EQ(order, (std::vector<int>{0, 1}));
  EXPECT_EQ(out.bx, 1);
  EXPECT_EQ(out.cx, 2);
  EXPECT_EQ(m.cpu().sp, sp) << "the frame is popped again";
}

TEST(Vectors, SoftwareInterruptKeepsTheCallersInterruptFlagAndReturnsCarry) {
  Powered pc;
  Machine& m = pc.m;
  m.setVector(0x61, m.placeCode({0x5000, 0}, [](Machine& mm) {
    EXPECT_FALSE(mm.interruptsEnabled()) << "INT clears IF on entry";
    mm.regs().setCarry(true);
  }));
  m.sti();
  const Regs out = m.interrupt(0x61, Regs{});
  // Carry is the handler's answer and must survive the return, while IF must come back as it was
  // before the INT.
  EXPECT_TRUE(out.carry());
  EXPECT_TRUE(m.interruptsEnabled());
}

TEST(Vectors, AJumpToAnAddressWithoutCodeIsAMachineFault) {
  Powered pc;
  pc.m.setVector(0x62, {0x1234, 0x5678});
  EXPECT_THROW(pc.m.interrupt(0x62), machine::MachineFault);
}

TEST(Vectors, TheResetAddressReboots) {
  Powered pc;
  EXPECT_THROW(pc.m.farJump(machine::bios::kResetAddress), machine::Reboot);
}

// A tick hook that bends the timer interrupt's return to another routine, which then runs on
// the interrupted program's stack and resumes it, as a resident program's activation does.
TEST(ReturnFrame, ATickHookCanRedirectTheTimerInterruptsReturn) {
  Powered pc;
  Machine& m = pc.m;
  // Where the interrupted program was: taken from the timer's frame by the hook, pushed again by
  // the activation.
  struct Saved {
    uint16_t ip = 0, cs = 0, flags = 0;
  } saved;
  int ticksSeen = 0;
  // Set once a frame has been bent, so that later ticks, among them those during the activation,
  // leave their frames alone.
  bool armed = false;
  int activations = 0;
  uint32_t ticksDuringActivation = 0;
  bool picAcknowledgedBeforeActivation = false;

  const FarPtr activation = m.placeCode({0x5000, 0x0100}, [&](Machine& mm) {
    ++activations;
    mm.cli();
    // The timer interrupt's return led here and popped its frame, so the routine has none of its
    // own to return through. These words become one: IP at SP, CS at SP+2, flags at SP+4.
    mm.push16(0);  // three words for the return frame, filled below
    mm.push16(0);
    mm.push16(0);
    machine::Memory& mem = mm.memory();
    mem.write16({mm.cpu().ss, mm.cpu().sp}, saved.ip);
    mem.write16({mm.cpu().ss, uint16_t(mm.cpu().sp + 2)}, saved.cs);
    mem.write16({mm.cpu().ss, uint16_t(mm.cpu().sp + 4)}, saved.flags);
    mm.sti();
    // Ticks keep coming while it runs: the timer interrupt was acknowledged first.
    const uint32_t before = mem.read32(machine::bda::kTickCount);
    Regs wait;
    wait.setAh(0x86);
    // A tick lasts 65,536 / 1,193,182 s, about 54.9 ms.
    wait.dx = 60000;  // 60 ms: at least one tick
    mm.interrupt(0x15, wait);
    ticksDuringActivation = mem.read32(machine::bda::kTickCount) - before;
    // The interrupt controller holds back further timer interrupts until the last one is
    // acknowledged, so a tick counted here proves that this was done.
    picAcknowledgedBeforeActivation = ticksDuringActivation > 0;
    mm.cli();
  });

  m.setVector(0x1C, m.placeCode({0x5000, 0x0000}, [&](Machine& mm) {
    // The first two ticks pass untouched and the third is bent.
    if (armed || ++ticksSeen < 3) return;
    armed = true;
    machine::Memory& mem = mm.memory();
    // Our frame (3 words), the BIOS handler's 3 words, then the timer interrupt's frame.
    const FarPtr frame{mm.cpu().ss, uint16_t(mm.cpu().sp + 12)};
    // The old address must be saved before the activation's address overwrites it below.
    saved.ip = mem.read16(frame);
    saved.cs = mem.read16(frame.plus(2));
    saved.flags = mem.read16(frame.plus(4));
    // Only IP and CS change; the flags word stays, so the activation starts with the interrupted
    // program's flags.
    mem.write16(frame, activation.offset);
    mem.write16(frame.plus(2), activation.segment);
  }));

  const uint16_t sp = m.cpu().sp;
  // The hook acts on the third tick, so the wait must span at least three.
  Regs wait;
  wait.setAh(0x86);
  wait.cx = 0x0003;  // 196,608 us: about 3.6 ticks
  const Regs out = m.interrupt(0x15, wait);
  EXPECT_FALSE(out.carry());
  EXPECT_EQ(activations, 1);
  EXPECT_TRUE(picAcknowledgedBeforeActivation);
  EXPECT_GE(ticksDuringActivation, 1u);
  EXPECT_EQ(m.cpu().sp, sp) << "the interrupted code resumes on a balanced stack";
  EXPECT_NE(saved.cs, activation.segment) << "the saved frame is the interrupted one";
}

// Inside INT 1Ch the timer interrupt's frame is where the PC layout puts it and nowhere else;
// once that interrupt has returned, nothing is reported as its frame.
TEST(ReturnFrame, TheMachineTellsWhereTheInnermostHardwareInterruptsFrameLies) {
  Powered pc;
  Machine& m = pc.m;
  std::vector<uint16_t> framesFound;
  bool noFrameAfterReturn = true;
  m.setVector(0x1C, m.placeCode({0x5000, 0x0000}, [&](Machine& mm) {
    // Tries every word offset from 0 to 24, so a match in a wrong place would show up beside the
    // 12.
    for (uint16_t above = 0; above <= 24; above = uint16_t(above + 2)) {
      if (mm.isHardwareInterruptFrame(0x08, {mm.cpu().ss, uint16_t(mm.cpu().sp + above)})) {
        framesFound.push_back(above);
      }
    }
    // The right place with the wrong interrupt number must not match.
    EXPECT_FALSE(mm.isHardwareInterruptFrame(0x09, {mm.cpu().ss, uint16_t(mm.cpu().sp + 12)}));
  }));
  m.sti();
  m.waitUntil(m.nextTickAt());
  EXPECT_EQ(framesFound, std::vector<uint16_t>{12});
  // The frame is popped by now and lay below the present SP, so this search goes downward, over
  // bytes that may still look like a frame.
  for (uint16_t above = 0; above <= 24; above = uint16_t(above + 2)) {
    noFrameAfterReturn =
        noFrameAfterReturn &&
        !m.isHardwareInterruptFrame(0x08, {m.cpu().ss, uint16_t(m.cpu().sp - above)});
  }
  EXPECT_TRUE(noFrameAfterReturn);
}

TEST(Timer, TicksAt18Point2HzOverVirtualTime) {
  Powered pc;
  Machine& m = pc.m;
  m.sti();
  const uint32_t atBoot = m.memory().read32(machine::bda::kTickCount);
  // 9 hours are 32,400 s; times 1,193,182 / 65,536 that makes 589,891 ticks.
  EXPECT_EQ(atBoot, 589891u) << "the virtual clock boots at 09:00";
  m.waitUntil(machine::countsFromSeconds(10));
  // 10 s * 1,193,182 / 65,536 = 182.06 ticks.
  EXPECT_EQ(m.memory().read32(machine::bda::kTickCount) - atBoot, 182u);
  // waitUntil takes a point in time, not a length, so this runs on to 3,600 s and the count
  // includes the first ten.
  m.waitUntil(machine::countsFromSeconds(3600));
  EXPECT_EQ(m.memory().read32(machine::bda::kTickCount) - atBoot, 65543u);  // 3600 * 18.2065
}

TEST(Timer, TheTickCountWrapsAtMidnightAndSetsTheFlag) {
  Powered pc;
  Machine& m = pc.m;
  // One short of a full day, so the very next tick wraps the count to 0.
  m.memory().write32(machine::bda::kTickCount, machine::bda::kTicksPerDay - 1);
  m.sti();
  m.waitUntil(m.nextTickAt());
  Regs r;
  r.setAh(0);
  r = m.interrupt(0x1A, r);
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(r.dx, 0);
  EXPECT_EQ(r.al(), 1) << "midnight passed";
  r.setAh(0);
  EXPECT_EQ(m.interrupt(0x1A, r).al(), 0) << "reading clears the flag";
}

TEST(Timer, APinnedTimeOfDayAlwaysReadsTheSameWhileTheTickCountRunsOn) {
  machine::MachineConfig config = test::virtualClock();
  config.pinnedTimeOfDay = 0x12345;
  Machine m(config);
  m.powerOn();
  m.cpu().ss = 0x1000;
  m.cpu().sp = 0xFFFE;
  m.sti();
  const uint32_t atBoot = m.memory().read32(machine::bda::kTickCount);
  for (int second = 0; second < 3; ++second) {
    Regs r;
    r.setAh(0);
    r = m.interrupt(0x1A, r);
    EXPECT_EQ((uint32_t{r.cx} << 16) | r.dx, 0x12345u);
    EXPECT_EQ(r.al(), 0);
    m.waitUntil(m.now() + machine::countsFromSeconds(1));
  }
  // 3 s hold 54.6 ticks, of which 54 are complete.
  EXPECT_EQ(m.memory().read32(machine::bda::kTickCount) - atBoot, 54u) << "3 s of ticks";
}

TEST(Timer, BiosWaitLetsTheGivenMicrosecondsPass) {
  Powered pc;
  Machine& m = pc.m;
  const uint64_t start = m.now();
  Regs r;
  r.setAh(0x86);
  r.cx = 0x000F;
  r.dx = 0x4240;  // 1,000,000 us
  m.interrupt(0x15, r);
  // The margin of 20 counts is about 17 us.
  EXPECT_NEAR(double(m.now() - start), double(machine::kPitHz), 20.0);
}

TEST(Timer, ChannelZeroCountsDownWithinTheTick) {
  Powered pc;
  Machine& m = pc.m;
  auto read = [&] {
    // Command 0 latches channel 0, so the two bytes read next, low one first, belong to the same
    // moment even if the counter moves between the reads.
    m.out(0x43, 0x00);
    const uint8_t lo = m.in(0x40);
    const uint8_t hi = m.in(0x40);
    return uint16_t(lo | (hi << 8));
  };
  m.sti();
  // 1,000 counts into the tick, another 20,000 still end before 65,536. Were the counter to reload
  // between the readings, b would not lie 20,000 below a.
  m.waitUntil(m.nextTickAt() + 1000);
  const uint16_t a = read();
  m.waitUntil(m.now() + 20000);
  const uint16_t b = read();
  EXPECT_NEAR(double(a) - double(b), 20000.0, 10.0);
}

// Puts a hook in front of the BIOS keyboard handler that notes each scan code, so a test can
// compare what the interrupt saw with what reached the key buffer.
class KeyboardTest : public ::testing::Test {
 protected:
  KeyboardTest() {
    pc.m.sti();
    const FarPtr bios = pc.m.vector(0x09);
    // bios is captured by value because the hook runs long after this constructor's locals are
    // gone.
    pc.m.setVector(0x09, pc.m.placeCode({0x5000, 0}, [this, bios](Machine& mm) {
      // The code is noted before the jump, since control does not come back here from the BIOS
      // handler.
      codesSeen.push_back(mm.keyboard().port60());
      mm.farJump(bios);
    }));
  }
  // INT 16h: 00h takes a key, 01h looks at it and sets ZF if there is none, 02h returns the shift
  // flags in AL.
  Regs keyService(uint8_t function) {
    Regs r;
    r.setAh(function);
    return pc.m.interrupt(0x16, r);
  }
  Powered pc;
  std::vector<uint8_t> codesSeen;
};

TEST_F(KeyboardTest, MakeAndBreakPassThroughInt09AndTheKeyReachesTheBuffer) {
  pc.m.keyboard().pressAndRelease(0x15);
  pc.m.servicePoint();
  // A release sends the make code with bit 7 set: 0x15 becomes 0x95.
  EXPECT_EQ(codesSeen, (std::vector<uint8_t>{0x15, 0x95}));
  const Regs status = keyService(0x01);
  EXPECT_FALSE(status.zero());
  // Scan code 0x15 in AH, the character 'y' (0x79) in AL.
  EXPECT_EQ(status.ax, 0x1579);
  EXPECT_EQ(keyService(0x00).ax, 0x1579);
  EXPECT_TRUE(keyService(0x01).zero()) << "read removes it";
}

TEST_F(KeyboardTest, ShiftKeysChangeTheShiftFlagsButAreNotBuffered) {
  pc.m.keyboard().queueScanCode(machine::scan::kLeftShift);
  pc.m.servicePoint();
  // Bit 1 of the flags stands for the left shift key.
  EXPECT_EQ(keyService(0x02).al() & 0x02, 0x02);
  pc.m.keyboard().queueScanCode(machine::scan::kLeftShift | machine::scan::kBreak);
  pc.m.servicePoint();
  EXPECT_EQ(keyService(0x02).al() & 0x02, 0x00);
  EXPECT_TRUE(keyService(0x01).zero());
}

TEST_F(KeyboardTest, AFullBufferDropsFurtherKeys) {
  for (const char c : std::string("abcdefghijklmnopqrst")) {
    pc.m.keyboard().pressAndRelease(machine::keyForCharacter(uint8_t(c))->make);
  }
  pc.m.servicePoint();
  // Twenty keys, each with a make and a break code.
  EXPECT_EQ(codesSeen.size(), 40u) << "every code still reaches the interrupt handler";
  std::vector<uint16_t> read;
  while (!keyService(0x01).zero()) read.push_back(keyService(0x00).ax);
  // Sixteen slots, one always free: the first fifteen keys are kept.
  ASSERT_EQ(read.size(), 15u);
  EXPECT_EQ(read.front(), 0x1E61);
  EXPECT_EQ(read.back(), 0x186F) << "the fifteenth key, 'o'";
}

TEST_F(KeyboardTest, AKeyReadWaitsThroughTheHostUntilAKeyComes) {
  test::Typist feeder;
  feeder.key(0x1C);
  // The buffer is empty, so the read below can end only if the waiting machine turns to its host
  // for the key.
  pc.m.setHost(&feeder);
  EXPECT_EQ(keyService(0x00).ax, 0x1C0D);
  EXPECT_EQ(feeder.left(), 0u);
  // The feeder is destroyed before the fixture's machine, which must not keep a pointer to it.
  pc.m.setHost(nullptr);
}

}  // namespace
