// The resident saver's handlers, counted in ticks: when the tubes come, what keeps them away,
// the tick chain, a BIOS with another stack layout, and a reboot.
#include "saver/resident.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/saver/resident_fixture.h"

namespace {

using namespace residenttest;

std::vector<uint8_t> textPage(Machine& m) {
  std::vector<uint8_t> page(4000);
  std::memcpy(page.data(), m.memory().at(FarPtr{0xB800, 0}), page.size());
  return page;
}

void writeText(Machine& m, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    m.memory().write16({0xB800, uint16_t(i * 2)}, uint16_t(0x1E00 | uint8_t(text[i])));
  }
}

class ActivationDelay : public testing::TestWithParam<int> {};

TEST_P(ActivationDelay, TheTubesComeOnTheTickThatReachesDelayTimes1080) {
  const int delay = GetParam();
  ResidentSaver s(" " + std::to_string(delay));
  ASSERT_TRUE(s.resident);
  writeText(s.t.m, "C:\\>DIR");
  s.t.m.memory().write16(machine::bda::cursorPosition(0), 0x0007);
  const std::vector<uint8_t> before = textPage(s.t.m);
  const uint32_t installed = s.t.m.ticksDelivered();
  const uint32_t threshold = uint32_t(delay) * 1080;

  s.passTicks(threshold - 1);
  EXPECT_EQ(s.watch.started, 0);
  EXPECT_EQ(s.mode(), 0x03);
  s.watch.endAtPoll = 500;
  s.passTicks(1);
  ASSERT_EQ(s.watch.started, 1);
  EXPECT_EQ(s.watch.ended, 1);
  EXPECT_EQ(s.watch.modeSetAtTick - installed, threshold);
  EXPECT_EQ(s.mode(), 0x03);
  EXPECT_EQ(textPage(s.t.m), before);
  EXPECT_EQ(s.t.m.memory().read16(machine::bda::cursorPosition(0)), 0x0007);
  EXPECT_TRUE(s.t.m.keyBufferEmpty()) << "the ending key went to the animation";

  // The ending key restarted the count: the full delay runs again, from the key (the
  // activation's drawing and restoring take machine time, so ticks pass after the key).
  const uint32_t sinceKey = s.t.m.ticksDelivered() - s.watch.endedAtTick;
  s.passTicks(threshold - 1 - sinceKey);
  EXPECT_EQ(s.watch.started, 1);
  s.passTicks(1);
  EXPECT_EQ(s.watch.started, 2);
}

INSTANTIATE_TEST_SUITE_P(Delays, ActivationDelay, testing::Values(1, 9));

// Ten minutes of something that must keep the tubes away; then it stops, and they come when
// the count, restarted by the activity or by each threshold met in the wrong mode, arrives.
struct KeepAwayCase {
  const char* name;
  std::function<void(ResidentSaver&)> start;
  std::function<void(ResidentSaver&, uint32_t tick)> eachTick;
  std::function<void(ResidentSaver&)> stop;
  uint32_t ticksToTubesAfterStop;
  friend void PrintTo(const KeepAwayCase& c, std::ostream* os) { *os << c.name; }
};

class KeepAway : public testing::TestWithParam<KeepAwayCase> {};

constexpr uint32_t kTenMinutes = 10920;

TEST_P(KeepAway, NoActivationForTenMinutesThenAfterTheCountComesRound) {
  const KeepAwayCase& c = GetParam();
  ResidentSaver s;
  if (c.start) c.start(s);
  s.passTicks(kTenMinutes, [&](uint32_t tick) {
    if (c.eachTick) c.eachTick(s, tick);
  });
  EXPECT_EQ(s.watch.started, 0);
  if (c.stop) c.stop(s);
  s.passTicks(c.ticksToTubesAfterStop - 1);
  EXPECT_EQ(s.watch.started, 0);
  s.passTicks(1);
  EXPECT_EQ(s.watch.started, 1);
  EXPECT_EQ(s.watch.ended, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeepAway,
    testing::Values(
        // Typematic repeat: makes without breaks (Shift, so the buffer stays empty).
        KeepAwayCase{"HeldKey",
                     {},
                     [](ResidentSaver& s, uint32_t tick) {
                       if (tick % 10 == 0) s.press(0x2A);
                     },
                     [](ResidentSaver& s) { s.press(0xAA); },
                     1080},
        KeepAwayCase{"DiskCalls",
                     {},
                     [](ResidentSaver& s, uint32_t tick) {
                       if (tick % 100 != 0) return;
                       Regs r;
                       r.setAh(0x00);
                       s.t.m.interrupt(0x13, r);
                     },
                     {},
                     1080 - kTenMinutes % 100},
        // 10920 ticks in a mode above 3: the count restarted at each of the ten thresholds
        // and stands at 10920 - 10800 = 120, so mode 3 brings the tubes 960 ticks later.
        KeepAwayCase{"Mono",
                     [](ResidentSaver& s) { s.setMode(0x07); },
                     {},
                     [](ResidentSaver& s) { s.setMode(0x03); },
                     960},
        KeepAwayCase{"Graphics",
                     [](ResidentSaver& s) { s.setMode(0x13); },
                     {},
                     [](ResidentSaver& s) { s.setMode(0x03); },
                     960}),
    [](const testing::TestParamInfo<KeepAwayCase>& info) { return info.param.name; });

// A resident tick counter hooked before the saver: in guest memory, chaining to the BIOS.
struct TickCounter {
  explicit TickCounter(Machine& m) {
    const FarPtr previous = m.vector(0x1C);
    m.memory().writeFar(kPrevious, previous);
    m.setVector(0x1C, m.placeCode({0x7000, 0x0000}, [](Machine& mm) {
      mm.memory().write32(kCount, mm.memory().read32(kCount) + 1);
      mm.farJump(mm.memory().readFar(kPrevious));
    }));
  }
  static uint32_t count(const Machine& m) { return m.memory().read32(kCount); }
  static constexpr FarPtr kCount{0x7000, 0x0100};
  static constexpr FarPtr kPrevious{0x7000, 0x0104};
};

TEST(TickChain, ATickHookLoadedBeforeGetsEveryTickAndTheSaverCountsNoneDuringTheTubes) {
  test::TestProgram<platform::Process> t(saver::vornaProgram().imageParagraphs);
  TickCounter counter(t.m);
  AnimationWatch watch(t.m);
  watch.endAtPoll = 5000;  // long enough for ticks to pass while the tubes are shown
  TickingHost host;
  t.m.setHost(&host);
  ASSERT_TRUE(runVorna(t, " 1"));
  // While the tubes are shown the saver counts no ticks: the count stands where it armed.
  std::vector<uint16_t> countsAtTheEnd;
  const FarPtr idleCount{t.m.vector(0x1C).segment, saver::cs::kIdleTickCount};
  watch.atEndPoll = [&](Machine& m) { countsAtTheEnd.push_back(m.memory().read16(idleCount)); };
  const uint32_t delivered = t.m.ticksDelivered();
  const uint32_t counted = TickCounter::count(t.m);
  t.m.cpu().ss = kProgramSegment;
  t.m.cpu().sp = 0xFFF0;
  t.m.sti();
  while (t.m.ticksDelivered() - delivered < 3000) t.m.waitUntil(t.m.nextTickAt());
  EXPECT_EQ(watch.started, 2);
  EXPECT_GT(watch.endedAtTick, watch.startedAtTick + 10);
  EXPECT_EQ(countsAtTheEnd, (std::vector<uint16_t>{1080, 1080}));
  EXPECT_EQ(TickCounter::count(t.m) - counted, t.m.ticksDelivered() - delivered);
}

// A BIOS timer handler that keeps four words of its own on the stack when it issues INT 1Ch.
void bendTheBiosLayout(Machine& m) {
  m.setVector(0x08, m.placeCode({0xC000, 0x0008}, [](Machine& mm) {
    for (int i = 0; i < 4; ++i) mm.push16(uint16_t(0xAA00 + i));
    machine::Memory& mem = mm.memory();
    mem.write32(machine::bda::kTickCount, mem.read32(machine::bda::kTickCount) + 1);
    mm.interrupt(0x1C);
    mm.out(0x20, 0x20);
    for (int i = 0; i < 4; ++i) mm.pop16();
  }));
}

TEST(TimerFrame, WithAnotherBiosStackLayoutTheSaverDeclinesInsteadOfResumingAtAWrongPlace) {
  ResidentSaver s;
  bendTheBiosLayout(s.t.m);
  writeText(s.t.m, "C:\\>");
  const std::vector<uint8_t> before = textPage(s.t.m);
  const uint16_t sp = s.t.m.cpu().sp;
  s.passTicks(3000);  // thresholds at 1080 and 2160 are declined and start the wait again
  EXPECT_EQ(s.watch.started, 0);
  EXPECT_EQ(s.mode(), 0x03);
  EXPECT_EQ(textPage(s.t.m), before);
  EXPECT_EQ(s.t.m.cpu().sp, sp);

  // With the PC layout back, the tubes come when the restarted count reaches the threshold.
  s.t.m.setVector(0x08, machine::bios::kTimerHandler);
  s.passTicks(2 * 1080 + 1080 - 3000 - 1);
  EXPECT_EQ(s.watch.started, 0);
  s.passTicks(1);
  EXPECT_EQ(s.watch.started, 1);
  EXPECT_EQ(textPage(s.t.m), before);
}

// An INT 08h hook of another resident program that calls the BIOS handler as PUSHF and CALL
// FAR do (here through a spare vector: the same three words) and then does work of its own.
struct ChainedTimerHook {
  static constexpr uint8_t kSpareVector = 0xF0;
  int after = 0;  // ticks whose BIOS handler returned to the hook
  void install(Machine& m) {
    m.setVector(kSpareVector, m.vector(0x08));
    m.setVector(0x08, m.placeCode({0xC000, 0x0108}, [this](Machine& mm) {
      mm.interrupt(kSpareVector);
      ++after;
    }));
  }
};

TEST(TimerFrame, UnderAChainedTimerHookLoadedBeforeTheSaverTheTubesComeAndTheProgramGoesOn) {
  ChainedTimerHook hook;
  ResidentSaver s(" 1", test::virtualClock(), [&](Machine& m) { hook.install(m); });
  ASSERT_TRUE(s.resident);
  writeText(s.t.m, "C:\\>");
  const std::vector<uint8_t> before = textPage(s.t.m);
  const uint16_t sp = s.t.m.cpu().sp;
  s.watch.endAtPoll = 200;
  s.passTicks(1080);
  EXPECT_EQ(s.watch.started, 1) << "the frame 18 bytes up was found and bent";
  EXPECT_EQ(s.watch.ended, 1);
  EXPECT_EQ(textPage(s.t.m), before);
  EXPECT_EQ(s.t.m.cpu().sp, sp);
  EXPECT_EQ(s.mode(), 0x03);
  // The hook finished every tick, the one that armed the saver too: the activation ran after it.
  EXPECT_EQ(uint32_t(hook.after), s.t.m.ticksDelivered());
}

// INT 1Ch issued by a program, with interrupts on: no timer interrupt to bend.
TEST(TimerFrame, ATickCalledByAProgramNeverStartsTheTubes) {
  ResidentSaver s;
  ASSERT_TRUE(s.resident);
  Machine& m = s.t.m;
  m.sti();
  const uint16_t sp = m.cpu().sp;
  // Where a timer frame would lie (SP + 12 from the handler's entry): words that look like
  // one, the program's own data.
  const FarPtr words{m.cpu().ss, uint16_t(sp + 6)};
  m.memory().write16(words, 0x1234);
  m.memory().write16(words.plus(2), 0x5678);
  m.memory().write16(words.plus(4), 0x0202);
  for (int i = 0; i < 1200; ++i) m.interrupt(0x1C);
  EXPECT_EQ(s.watch.started, 0);
  EXPECT_EQ(m.cpu().sp, sp);
  EXPECT_EQ(m.memory().read16(words), 0x1234) << "nothing bent";
  EXPECT_EQ(m.memory().read16(words.plus(2)), 0x5678);
  EXPECT_EQ(m.memory().read16({m.vector(0x1C).segment, saver::cs::kIdleTickCount}), 1200 - 1080)
      << "declined at the threshold: the count started again";
}

TEST(Reboot, TheSaverIsGoneUntilItIsLoadedAgain) {
  ResidentSaver s;
  const FarPtr tickHandler = s.t.m.vector(0x1C);
  ASSERT_NE(tickHandler, machine::bios::kDummyReturn);
  s.t.pc.powerOn();
  EXPECT_EQ(s.t.m.vector(0x1C), machine::bios::kDummyReturn);
  EXPECT_EQ(s.t.m.vector(0x09), machine::bios::kKeyboardHandler);
  EXPECT_EQ(s.t.m.vector(0x13), machine::bios::kDiskHandler);
  EXPECT_NE(s.t.m.vector(0x64).offset, 0x0016);
  EXPECT_FALSE(s.t.m.hasCodeAt(tickHandler));
  s.watch.hook(s.t.m);
  s.enterProgram();
  s.passTicks(2200);
  EXPECT_EQ(s.watch.started, 0);

  // Loaded again, it is not "already loaded" and counts from zero.
  s.t.m.cpu().ss = uint16_t(s.t.launch.endSegment - 0x20);
  s.t.m.cpu().sp = 0x0200;
  ASSERT_TRUE(runVorna(s.t, " 1"));
  s.enterProgram();
  s.passTicks(1080);
  EXPECT_EQ(s.watch.started, 1);
}

}  // namespace
