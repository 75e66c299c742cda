// Machine time: the real clock never runs ahead of the host's, and long idle waits jump ahead.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "machine/bios/bios.h"
#include "machine/machine.h"

namespace {

using machine::Machine;

// A guest that computes without waiting: its work costs machine time faster than the host
// does it, so the host must hold it back. After every piece of work machine time lies at most
// 3 ticks ahead of where the host's clock (times the speed) has come, as the clock itself
// reads the host; and the work's time is all there at the end.
TEST(RealClock, ABusyGuestIsPacedToTheHostTimesTheSpeed) {
  constexpr int kPieces = 1000;              // 0.2 s of drawing on the reference PC
  constexpr uint64_t kPieceNanos = 200'000;  // 0.2 ms each
  for (const double speed : {1.0, 8.0}) {
    machine::MachineConfig config;
    config.clock = machine::ClockKind::kReal;
    config.speed = speed;
    Machine m(config);
    m.powerOn();
    m.clock().syncToHost();
    const uint64_t start = m.now();
    uint64_t mostAhead = 0;
    for (int i = 0; i < kPieces; ++i) {
      m.spend(kPieceNanos);
      m.servicePoint();
      const uint64_t host = m.clock().hostCounts();
      if (m.now() > host) mostAhead = std::max(mostAhead, m.now() - host);
    }
    EXPECT_LE(mostAhead, 3 * machine::kTickCounts) << "speed " << speed;
    EXPECT_GE(m.now() - start, machine::countsFromMicros(kPieces * kPieceNanos / 1000))
        << "speed " << speed;
  }
}

// A fast start: a minute of machine time passes at once, the date and time of day are the
// host's all the same; once the front-end says so, machine time follows the host's clock.
TEST(RealClock, AFastStartJumpsThroughWaitsUntilItFollowsTheHost) {
  machine::MachineConfig config;
  config.clock = machine::ClockKind::kReal;
  config.fastStart = true;
  Machine m(config);
  m.powerOn();
  m.waitUntil(m.now() + machine::countsFromSeconds(60));
  EXPECT_TRUE(m.clock().isVirtual());
  EXPECT_GT(m.now(), m.clock().hostCounts() + machine::countsFromSeconds(50)) << "ran ahead";
  // The boot's time of day is the host's, not the virtual clock's 09:00: every run would
  // draw the same random numbers.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const double hostTicks =
      double(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 18.2065;
  const double day = machine::bda::kTicksPerDay;
  const double booted = double(m.memory().read32(machine::bda::kTickCount)) -
                        double(machine::countsFromSeconds(60) / machine::kTickCounts);
  const double apart = std::fmod(booted - hostTicks + 2 * day, day);  // across midnight too
  EXPECT_LT(std::min(apart, day - apart), 40.0);
  m.followHostClock();
  EXPECT_FALSE(m.clock().isVirtual());
  // Following the host, a wait ends where the host's clock has come: never further ahead of
  // it than the pace slack.
  m.waitUntil(m.now() + machine::countsFromMillis(100));
  EXPECT_LE(m.now(), m.clock().hostCounts() + config.paceSlack);
}

// A wait that ends within the pace slack jumps: machine time may run that far ahead of the
// host's anyway. A longer one sleeps, and the guest's work is held back to the slack.
TEST(RealClock, AWaitWithinThePaceSlackJumpsALongerOneSleeps) {
  struct Case {
    uint64_t slackMs, waitMs;
    bool sleeps;
  };
  for (const Case c : {Case{1, 200, true}, Case{500, 200, false}}) {
    machine::MachineConfig config;
    config.clock = machine::ClockKind::kReal;
    config.paceSlack = machine::countsFromMillis(c.slackMs);
    Machine m(config);
    m.powerOn();
    m.clock().syncToHost();
    const auto hostStart = std::chrono::steady_clock::now();
    const uint64_t until = m.now() + machine::countsFromMillis(c.waitMs);
    m.waitUntil(until);
    const auto took = std::chrono::steady_clock::now() - hostStart;
    EXPECT_GE(m.now(), until) << c.slackMs;
    if (c.sleeps) {
      EXPECT_GE(took, std::chrono::milliseconds(c.waitMs * 9 / 10)) << c.slackMs;
    } else {
      EXPECT_LT(took, std::chrono::milliseconds(c.waitMs / 2)) << c.slackMs;
    }
  }
}

struct PoweredOn {
  PoweredOn() { m.powerOn(); }
  Machine m;
};

uint32_t biosTicks(const Machine& m) {
  return m.memory().read32(machine::bda::kTickCount);
}

// 4,294,967,295 seconds, the longest wait a script can ask for: about 49,710 days of ticks.
TEST(IdleWait, YearsOfTicksOnlyTheBiosCountsAreAddedUpWithTheMidnightRollover) {
  PoweredOn t;
  const uint32_t ticksBefore = biosTicks(t.m);
  const uint64_t start = t.m.now();
  t.m.waitUntil(start + machine::countsFromSeconds(4294967295ull));
  const uint64_t crossed = t.m.now() / machine::kTickCounts - start / machine::kTickCounts;
  EXPECT_GE(t.m.now(), start + machine::countsFromSeconds(4294967295ull));
  EXPECT_EQ(biosTicks(t.m), (ticksBefore + crossed) % machine::bda::kTicksPerDay);
  EXPECT_EQ(t.m.memory().read8(machine::bda::kMidnightFlag), 1);
  // The clock goes on ticking one tick at a time afterwards.
  const uint32_t after = biosTicks(t.m);
  t.m.waitUntil(t.m.nextTickAt());
  EXPECT_EQ(biosTicks(t.m), (after + 1) % machine::bda::kTicksPerDay);
}

TEST(IdleWait, AResidentTickHookStillGetsEveryTick) {
  for (const uint8_t vector : {uint8_t(0x1C), uint8_t(0x08)}) {
    PoweredOn t;
    uint32_t hookCalls = 0;
    const machine::FarPtr previous = t.m.vector(vector);
    t.m.setVector(vector, t.m.placeCode({0x5000, 0x10}, [&, previous](Machine& m) {
      ++hookCalls;
      m.farJump(previous);
    }));
    const uint32_t ticksBefore = biosTicks(t.m);
    t.m.waitUntil(t.m.now() + machine::countsFromSeconds(100));
    EXPECT_EQ(hookCalls, biosTicks(t.m) - ticksBefore) << "INT " << int(vector);
    EXPECT_NEAR(hookCalls, 1820, 2) << "INT " << int(vector);
  }
}

}  // namespace
