// The resident saver's costs: the tick handler's common path, the keyboard and disk handlers
// per call (each beside the same call without the saver), and, under the real clock, the time
// from the ending key at the controller to the text screen given back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "saver/resident.h"
#include "tests/saver/resident_fixture.h"

namespace {

using machine::FarPtr;
using machine::Machine;
using machine::Regs;
using residenttest::ResidentSaver;

// Interrupts stay off so no tick comes between the calls measured.
void prepare(Machine& m) {
  m.cli();
  m.keyboard().queueScanCode(0xAA);  // a Shift release: INT 09h changes only the shift state
  m.keyboard().latchNext();
}

FarPtr idleCount(Machine& m) {
  return {m.vector(0x1C).segment, saver::cs::kIdleTickCount};
}

// INT 1Ch: one busy-flag test, an increment and a compare, then the chain to the BIOS's IRET.
// The count is held far below the threshold so the common path is all that runs.
void BM_TickHandlerCountAndCompare(benchmark::State& state) {
  ResidentSaver s(" 9");
  Machine& m = s.t.m;
  prepare(m);
  const FarPtr count = idleCount(m);
  uint32_t calls = 0;
  for (auto _ : state) {
    if (++calls % 4096 == 0) m.memory().write16(count, 0);
    m.interrupt(0x1C);
  }
}
BENCHMARK(BM_TickHandlerCountAndCompare);

void BM_TickWithoutSaver(benchmark::State& state) {
  test::TestProgram<platform::Process> t;
  prepare(t.m);
  for (auto _ : state) t.m.interrupt(0x1C);
}
BENCHMARK(BM_TickWithoutSaver);

void keyboardInterrupts(benchmark::State& state, Machine& m) {
  prepare(m);
  for (auto _ : state) m.interrupt(0x09);
}

void diskCalls(benchmark::State& state, Machine& m) {
  prepare(m);
  Regs& r = m.regs();
  for (auto _ : state) {
    r.setAh(0x00);
    m.interrupt(0x13);
  }
}

void BM_KeyboardInterruptThroughSaver(benchmark::State& state) {
  ResidentSaver s;
  keyboardInterrupts(state, s.t.m);
}
BENCHMARK(BM_KeyboardInterruptThroughSaver);

void BM_KeyboardInterruptWithoutSaver(benchmark::State& state) {
  test::TestProgram<platform::Process> t;
  keyboardInterrupts(state, t.m);
}
BENCHMARK(BM_KeyboardInterruptWithoutSaver);

void BM_DiskCallThroughSaver(benchmark::State& state) {
  ResidentSaver s;
  diskCalls(state, s.t.m);
}
BENCHMARK(BM_DiskCallThroughSaver);

void BM_DiskCallWithoutSaver(benchmark::State& state) {
  test::TestProgram<platform::Process> t;
  diskCalls(state, t.m);
}
BENCHMARK(BM_DiskCallWithoutSaver);

// Under the real clock, at the speed digit given (6 is the default): each round primes the idle
// count so the next tick brings the tubes, presses the ending key at a poll somewhere in the show
// (during the bead builds or between stamps, whose (9 - speed) x 3 ms steps it may have to wait
// out), and times from that press to the cursor put back on the restored text screen.
class EndingKeyTimer {
 public:
  explicit EndingKeyTimer(Machine& m) {
    const FarPtr keyboard = m.vector(0x16);
    m.setVector(0x16, m.placeCode({0xCA00, 0x0016}, [this, keyboard](Machine& mm) {
      if (mm.regs().ah() == 0x01 && mm.memory().read8(machine::bda::kVideoMode) == 0x13 &&
          !pressed && ++polls == endAtPoll) {
        pressed = true;
        pressedAt = std::chrono::steady_clock::now();
        mm.keyboard().pressAndRelease(0x39);
      }
      mm.farJump(keyboard);
    }));
    const FarPtr video = m.vector(0x10);
    m.setVector(0x10, m.placeCode({0xCA00, 0x0010}, [this, video](Machine& mm) {
      mm.farJump(video);
      if (pressed && !restored && mm.regs().ah() == 0x02 &&
          mm.memory().read8(machine::bda::kVideoMode) == 0x03) {
        restored = true;
        restoredAt = std::chrono::steady_clock::now();
      }
    }));
  }
  void reset(uint32_t atPoll) {
    endAtPoll = atPoll;
    polls = 0;
    pressed = restored = false;
  }
  uint32_t endAtPoll = 0, polls = 0;
  bool pressed = false, restored = false;
  std::chrono::steady_clock::time_point pressedAt, restoredAt;
};

void BM_EndingKeyToRestoredTextScreen(benchmark::State& state, char speed) {
  machine::MachineConfig config;
  config.clock = machine::ClockKind::kReal;
  ResidentSaver s(std::string(" 1") + speed, config);
  s.watch.endAtPoll = UINT32_MAX;  // the timer below presses the key
  Machine& m = s.t.m;
  EndingKeyTimer timer(m);
  const FarPtr count = idleCount(m);
  uint32_t round = 0;
  double worst = 0;
  for (auto _ : state) {
    timer.reset(100 + (round++ * 389) % 1400);
    m.memory().write16(count, 1079);
    while (!timer.restored) m.waitUntil(m.nextTickAt());
    const double seconds =
        std::chrono::duration<double>(timer.restoredAt - timer.pressedAt).count();
    worst = std::max(worst, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK_CAPTURE(BM_EndingKeyToRestoredTextScreen, speed6, '6')
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EndingKeyToRestoredTextScreen, speed9, '9')
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EndingKeyToRestoredTextScreen, speed0, '0')
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace
