// Scripts against small guests driven directly, without DOS: what each command does to a
// running machine, and how the runner copes with callbacks nested inside each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "host/capture.h"
#include "host/frontend.h"
#include "host/headless.h"
#include "host/script.h"
#include "host/session.h"
#include "machine/bios/bios.h"
#include "machine/machine.h"
#include "tests/support/temp_dir.h"

namespace {
using machine::Machine;
using machine::Regs;

struct CountingFrontend : host::Frontend {
  void present(Machine&) override { ++presents; }
  void pollInput(Machine&) override {}
  void sleepUntil(Machine& m, uint64_t until) override {
    ++sleeps;
    if (until > m.now() + machine::kTickCounts + 1) ++sleepsPastNextTick;
    headless.sleepUntil(m, until);
  }
  host::HeadlessFrontend headless;
  int presents = 0;
  int sleeps = 0;
  int sleepsPastNextTick = 0;
};

uint8_t readKey(Machine& m) {
  return m.interrupt(0x16, Regs{.ax = 0x0000}).al();
}
void teletype(Machine& m, uint8_t c) {
  m.interrupt(0x10, Regs{.ax = uint16_t(0x0E00 | c)});
}
void biosWait(Machine& m, uint32_t micros) {
  m.interrupt(0x15, Regs{.ax = 0x8600, .cx = uint16_t(micros >> 16), .dx = uint16_t(micros)});
}

// Echoes every key; 'g' switches to mode 13h, 't' back to text.
void echoGuest(Machine& m) {
  for (;;) {
    const uint8_t c = readKey(m);
    if (c == 'g') {
      machine::setVideoMode(m, 0x13);
    } else if (c == 't') {
      machine::setVideoMode(m, 0x03);
    } else {
      teletype(m, c);
    }
  }
}

struct RunResult {
  int status = -1;
  std::string diagnostics;
  bool endedWaitingForKey = false;
};

RunResult runScript(Machine& m, const std::string& script,
                    const std::function<void(Machine&)>& guest, host::Frontend* frontend = nullptr,
                    bool presentFrames = false) {
  CountingFrontend quiet;
  std::ostringstream diagnostics;
  std::optional<host::Script> parsed;
  if (!script.empty()) parsed = host::parseScript(script, "t.vpc");
  host::Session session(frontend ? *frontend : quiet, presentFrames, std::move(parsed),
                        diagnostics);
  m.setHost(&session);
  m.powerOn();
  session.attach(m);
  try {
    guest(m);
    ADD_FAILURE() << "the guest returned";
  } catch (const machine::PowerOff&) {
  }
  m.setHost(nullptr);
  return {session.exitStatus(), diagnostics.str(), session.endedWaitingForKey()};
}

std::string firstLine(const Machine& m) {
  const std::string text = host::textPage(m);
  return text.substr(0, text.find('\n'));
}

TEST(ScriptRun, TypedKeysReachTheGuestAndTheScriptEndsWithStatus0) {
  Machine m;
  const RunResult r = runScript(m, "idle\ntype \"Hello, DOS!\"\nkey x 3\nidle\n", echoGuest);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(firstLine(m), "Hello, DOS!xxx");
  EXPECT_EQ(r.diagnostics, "");
  // A guest that waits takes each key at once: typing costs no time beyond service points.
  EXPECT_LT(m.now(), machine::kTickCounts);
}

TEST(ScriptRun, LongTextWaitsForASlowReaderInsteadOfOverflowingTheBuffer) {
  const std::string text = "the quick brown fox jumps over the lazy dog";
  Machine m;
  runScript(m, "type \"" + text + "\"\nidle\n", [](Machine& mm) {
    for (;;) {
      biosWait(mm, 200000);  // a fifth of a second between keys
      teletype(mm, readKey(mm));
    }
  });
  EXPECT_EQ(firstLine(m), text);
}

TEST(ScriptRun, WaitLetsVirtualTimePassThroughTheKeyWait) {
  Machine m;
  uint32_t ticksAtStart = 0;
  const RunResult r = runScript(m, "wait 2s\nwait 10t\nwait 500ms\n", [&](Machine& mm) {
    ticksAtStart = mm.memory().read32(machine::bda::kTickCount);
    echoGuest(mm);
  });
  EXPECT_EQ(r.status, 0);
  const uint64_t expected = 2 * machine::kPitHz + 10 * 65536 + machine::countsFromMillis(500);
  EXPECT_GE(m.now(), expected);
  EXPECT_LT(m.now(), expected + 1000);
  // 2.5 s and 10 ticks: 45.5 + 10 BIOS ticks.
  EXPECT_EQ(m.memory().read32(machine::bda::kTickCount) - ticksAtStart, 55u);
}

TEST(ScriptRun, ExpectModePassesOrStopsWithStatus1NamingTheLine) {
  Machine m;
  const RunResult pass =
      runScript(m, "idle\nexpect-mode 3\nkey g\nidle\nexpect-mode 13\n", echoGuest);
  EXPECT_EQ(pass.status, 0);

  test::TempDir dir;
  Machine m2;
  const RunResult fail =
      runScript(m2, "idle\nexpect-mode 13\ntext " + (dir / "late.txt").string(), echoGuest);
  EXPECT_EQ(fail.status, 1);
  EXPECT_EQ(fail.diagnostics, "vornapc: t.vpc:2: expect-mode 13: the video mode is 03\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "late.txt"));
}

TEST(ScriptRun, QuitStopsBeforeTheRestWithStatus0) {
  test::TempDir dir;
  Machine m;
  const RunResult r = runScript(m, "quit\ntext " + (dir / "never.txt").string(), echoGuest);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "never.txt"));
}

TEST(ScriptRun, IdleTimesOutAfterTenVirtualMinutesWithStatus1) {
  Machine m;
  const RunResult r = runScript(m, "wait 1s\nidle\nquit\n", [](Machine& mm) {
    for (;;) biosWait(mm, 1000000);  // busy, never reads a key
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.diagnostics,
            "vornapc: t.vpc:2: idle: the guest did not wait for a key within 10 minutes\n");
  EXPECT_GE(m.now(), 601 * machine::kPitHz);
  EXPECT_LT(m.now(), 603 * machine::kPitHz);
}

TEST(ScriptRun, OutputsGoWhereTheScriptSaysAndAnUnwritableOneStopsWithStatus4) {
  test::TempDir dir;
  Machine m;
  const RunResult r = runScript(m,
                                "type \"hi\"\nidle\ntext " + (dir / "t.txt").string() + "\ndump " +
                                    (dir / "d.bin").string() + "\nsnap " + (dir / "s.png").string(),
                                echoGuest);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.read("t.txt").substr(0, 3), "hi\n");
  EXPECT_EQ(dir.read("d.bin").size(), host::kDumpSize);
  EXPECT_EQ(dir.read("s.png").substr(1, 3), "PNG");

  Machine m2;
  const RunResult bad = runScript(m2, "idle\ndump /no/such/dir/d.bin\n", echoGuest);
  EXPECT_EQ(bad.status, host::kExitHostOutput);
  EXPECT_NE(bad.diagnostics.find("t.vpc:2: cannot write /no/such/dir/d.bin: No such file"),
            std::string::npos)
      << bad.diagnostics;
}

// A resident routine that, on the fifth tick, takes over from inside the tick interrupt and
// polls the keyboard until a key comes, as a screen saver does; the script's deadline falls
// inside it.
TEST(ScriptRun, DeadlinesInsideNestedGuestCodeCarryTheScriptOn) {
  Machine m;
  int takeovers = 0;
  uint8_t keySeenInside = 0;
  const auto guest = [&](Machine& mm) {
    const machine::FarPtr hook{0x1000, 0x0100};
    const uint32_t fifthTick = mm.memory().read32(machine::bda::kTickCount) + 5;
    mm.placeCode(hook, [&, fifthTick](Machine& g) {
      if (g.memory().read32(machine::bda::kTickCount) != fifthTick) return;
      ++takeovers;
      g.out(0x20, 0x20);  // end of interrupt, so keys come in meanwhile
      g.sti();
      for (;;) {
        if (!g.interrupt(0x16, Regs{.ax = 0x0100}).zero()) {
          keySeenInside = readKey(g);
          break;
        }
        biosWait(g, 10000);
      }
      g.cli();
    });
    mm.setVector(0x1C, hook);
    echoGuest(mm);
  };
  const RunResult r = runScript(m, "wait 1s\nkey Esc\nidle\ntype \"ok\"\nidle\n", guest);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(takeovers, 1);
  EXPECT_EQ(keySeenInside, 0x1B);
  EXPECT_EQ(firstLine(m), "ok");
}

TEST(ScriptRun, WithoutAScriptTheVirtualClockEndsAtTheFirstKeyWait) {
  Machine m;
  const RunResult r = runScript(m, "", [](Machine& mm) {
    teletype(mm, '!');
    readKey(mm);
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.endedWaitingForKey);
  EXPECT_NE(r.diagnostics.find("waits for a key"), std::string::npos);
  EXPECT_EQ(firstLine(m), "!");
}

// A front-end a person types into under the virtual clock (the web page): each key wait is
// its to spend, waiting for a key or letting time pass up to the moment the session offers.
struct TypingFrontend : CountingFrontend {
  bool waitForKeyUnderVirtualClock(Machine& m, uint64_t until) override {
    offers.push_back({m.now(), until});
    if (offers.size() == 1) {
      m.waitUntil(until);  // an idle stretch first, then two keys typed at once
    } else if (offers.size() == 2) {
      m.keyboard().pressAndRelease(0x17);  // i
      m.keyboard().pressAndRelease(0x2D);  // x
    }
    return true;
  }
  std::vector<std::pair<uint64_t, uint64_t>> offers;
};

TEST(ScriptRun, WithoutAScriptATypingFrontendSpendsTheVirtualClocksKeyWaits) {
  Machine m;
  TypingFrontend typing;
  const RunResult r = runScript(
      m, "",
      [](Machine& mm) {
        teletype(mm, readKey(mm));
        const uint8_t c = readKey(mm);
        teletype(mm, c);
        if (c == 'x') mm.powerOffNow();
      },
      &typing);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.endedWaitingForKey);
  EXPECT_EQ(r.diagnostics, "");
  EXPECT_EQ(firstLine(m), "ix");
  ASSERT_EQ(typing.offers.size(), 2u) << "the keys were taken without another wait";
  // Each offer reaches at least to the next tick; the idle stretch let that time pass.
  EXPECT_GT(typing.offers[0].second, typing.offers[0].first);
  EXPECT_GE(typing.offers[1].first, typing.offers[0].second);
}

TEST(ScriptRun, FramesArePresentedAt70HzOfMachineTimeOnlyWhenWanted) {
  CountingFrontend shown;
  Machine m;
  runScript(m, "wait 1s\n", echoGuest, &shown, /*presentFrames=*/true);
  EXPECT_GE(shown.presents, 69);
  EXPECT_LE(shown.presents, 73);

  CountingFrontend headless;
  Machine m2;
  runScript(m2, "wait 1s\n", echoGuest, &headless, /*presentFrames=*/false);
  EXPECT_EQ(headless.presents, 0);
}

// A front-end that shows frames more slowly is offered only the retraces it takes: the first
// retrace at or after the time it names, never one before.
constexpr uint64_t kPace = machine::kPitHz / 35;  // every second retrace at most

TEST(ScriptRun, AFrontendThatWantsFewerFramesIsOfferedOnlyThose) {
  struct Paced : CountingFrontend {
    void present(Machine& m) override {
      CountingFrontend::present(m);
      at.push_back(m.now());
    }
    uint64_t nextFrameWanted(const Machine& m) const override { return m.now() + kPace; }
    std::vector<uint64_t> at;
  };
  constexpr uint64_t kFrame = machine::kPitHz / machine::kRetraceHz;
  Paced paced;
  Machine m;
  // A busy guest: a key wait would present at once, whatever the pace.
  runScript(
      m, "wait 1s\n",
      [](Machine& g) {
        for (;;) biosWait(g, 5000);
      },
      &paced, /*presentFrames=*/true);
  EXPECT_GE(paced.presents, 34);
  EXPECT_LE(paced.presents, 37);
  for (size_t i = 1; i < paced.at.size(); ++i) {
    const uint64_t gap = paced.at[i] - paced.at[i - 1];
    EXPECT_GE(gap, kPace) << "frame " << i;
    EXPECT_LE(gap, kPace + kFrame + 1) << "frame " << i;
  }
}

machine::MachineConfig realClock() {
  machine::MachineConfig config;
  config.clock = machine::ClockKind::kReal;
  return config;
}

TEST(ScriptRun, RealClockSleepsThroughTicksOnlyTheBiosCounts) {
  CountingFrontend frontend;
  Machine m(realClock());
  const RunResult r = runScript(m, "idle\nwait 400ms\nkey x\nidle\n", echoGuest, &frontend);
  EXPECT_EQ(r.status, 0);
  // One sleep to the script's moment instead of one a tick; the ticks still all count.
  EXPECT_LE(frontend.sleeps, 4);
  EXPECT_GE(m.memory().read32(machine::bda::kTickCount), 7u);
  EXPECT_EQ(frontend.presents, 0);
}

// A shown text screen ends a key wait's sleep at each blink change, unless the front-end
// keeps the blink by itself while asleep (the page does).
TEST(ScriptRun, RealClockSleepsThroughBlinksOnlyWhenTheFrontendKeepsThem) {
  struct BlinkingFrontend : CountingFrontend {
    bool blinksWhileAsleep() const override { return keepsBlink; }
    void sleepUntil(Machine& m, uint64_t until) override {
      longest = std::max(longest, until - m.now());
      CountingFrontend::sleepUntil(m, until);
    }
    bool keepsBlink = false;
    uint64_t longest = 0;
  };
  const uint64_t blinkCounts = 8 * machine::kPitHz / machine::kRetraceHz + 1;
  for (const bool keepsBlink : {false, true}) {
    BlinkingFrontend frontend;
    frontend.keepsBlink = keepsBlink;
    Machine m(realClock());
    const RunResult r = runScript(m, "idle\nwait 400ms\nkey x\nidle\n", echoGuest, &frontend,
                                  /*presentFrames=*/true);
    EXPECT_EQ(r.status, 0);
    if (keepsBlink) {
      EXPECT_GT(frontend.longest, 2 * blinkCounts);
    } else {
      EXPECT_LE(frontend.longest, blinkCounts);
    }
  }
}

// A resident tick handler (a clock that draws, a screen saver counting to its threshold)
// gets each tick on time under the real clock, shown or not: no sleep goes past the next tick.
TEST(ScriptRun, RealClockWakesEveryTickForATickHook) {
  for (const bool shown : {true, false}) {
    CountingFrontend frontend;
    Machine m(realClock());
    int hookTicks = 0;
    const RunResult r = runScript(
        m, "idle\nwait 400ms\nkey x\nidle\n",
        [&](Machine& mm) {
          mm.setVector(0x1C, mm.placeCode({0x1000, 0x0100}, [&](Machine&) { ++hookTicks; }));
          echoGuest(mm);
        },
        &frontend, shown);
    EXPECT_EQ(r.status, 0);
    EXPECT_GE(hookTicks, 7) << shown;
    EXPECT_GE(frontend.sleeps, 6) << shown;
    EXPECT_EQ(frontend.sleepsPastNextTick, 0) << shown;
  }
}

}  // namespace
