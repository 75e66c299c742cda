// The seam on vornapc: far pointers that stay inside their segment, far memory through the
// target, and the fault call.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "platform/process.h"
#include "tests/support/test_program.h"

namespace {

using platform::FarPtr;

static_assert(std::is_same_v<decltype(FarPtr::offset), uint16_t>);
static_assert(FarPtr{0x1234, 0xFFFF}.plus(1) == FarPtr{0x1234, 0x0000});
static_assert(FarPtr{0xFFFF, 0xFFFF}.linear() == 0x10FFEF);

struct Step {
  FarPtr from;
  uint16_t bytes;
  FarPtr to;
};

TEST(FarPtr, EveryStepStaysInItsSegment) {
  const Step steps[] = {
      {{0xA000, 0x0000}, 63999, {0xA000, 63999}},
      {{0xA000, 0xFFF0}, 0x0010, {0xA000, 0x0000}},
      {{0x2000, 0x8000}, 0x8000, {0x2000, 0x0000}},
      {{0xFFFF, 0xFFFF}, 0xFFFF, {0xFFFF, 0xFFFE}},
  };
  for (const Step& s : steps) {
    const FarPtr got = s.from.plus(s.bytes);
    EXPECT_EQ(got, s.to) << std::hex << s.from.segment << ":" << s.from.offset << " + " << s.bytes;
    EXPECT_EQ(got.segment, s.from.segment);
  }
}

TEST(Target, AWordAtTheLastOffsetWrapsToTheStartOfItsSegment) {
  test::TestProgram<platform::Process> t;
  platform::Target& pc = t.p().pc;
  const uint16_t segment = 0x5000;
  const FarPtr next{uint16_t(segment + 0x1000), 0};  // the byte linearly after 5000:FFFF
  pc.write8(next, 0x77);
  pc.write32({segment, 0xFFFE}, 0x44332211);
  EXPECT_EQ(pc.read8({segment, 0xFFFE}), 0x11);
  EXPECT_EQ(pc.read8({segment, 0xFFFF}), 0x22);
  EXPECT_EQ(pc.read8({segment, 0x0000}), 0x33);
  EXPECT_EQ(pc.read8({segment, 0x0001}), 0x44);
  EXPECT_EQ(pc.read8(next), 0x77);
  EXPECT_EQ(pc.read32({segment, 0xFFFE}), 0x44332211u);
  // The same bytes the machine holds.
  EXPECT_EQ(t.m.memory().read16({segment, 0x0000}), 0x4433);
}

TEST(Target, AFaultStopsTheProgramWithItsMessage) {
  test::TestProgram<platform::Process> t(0x40);  // 1 KiB of load image
  try {
    platform::reserveStatic(t.p(), 0x10000);
    FAIL() << "reserved more than the load image holds";
  } catch (const machine::MachineFault& fault) {
    EXPECT_EQ(fault.message, "static data does not fit the program's load image");
  }
}

}  // namespace

// The target spends a cost as whole counts and a rest of the unit, worked out once for the
// cost it spends over and over; the machine's own split cost likewise. Both must leave the
// clock and the carry where the machine's division leaves them, after every cost of a
// sequence that repeats, alternates, stays below a unit and passes many, at a pace whose unit
// is no round number of the costs.
TEST(Target, SpendingASplitCostKeepsTheClockAndCarryOfTheDivision) {
  const uint64_t costs[] = {257'500, 257'500, 6'000,     257'500,    6'000,   100,
                            100,     100,     838,       20'000'000, 257'500, 1,
                            0,       257'500, 5'000'000, 6'000,      6'000};
  for (const double pace : {1.0, 2.5, 0.37}) {
    machine::MachineConfig config = test::virtualClock();
    config.pcSpeed = pace;
    test::TestProgram<platform::Process> divided(0x1000, config), target(0x1000, config),
        split(0x1000, config);
    for (int round = 0; round < 50; ++round) {
      for (const uint64_t nanos : costs) {
        divided.m.spend(nanos);
        target.p().pc.spend(nanos);
        split.m.spend(split.m.splitCost(nanos));
        ASSERT_EQ(target.m.now(), divided.m.now()) << nanos << " at pace " << pace;
        ASSERT_EQ(target.m.costCarry(), divided.m.costCarry()) << nanos << " at pace " << pace;
        ASSERT_EQ(split.m.now(), divided.m.now()) << nanos << " at pace " << pace;
        ASSERT_EQ(split.m.costCarry(), divided.m.costCarry()) << nanos << " at pace " << pace;
      }
    }
  }
}
