// The cost of the machine's service paths that the animation takes thousands of times a scene.
#include <benchmark/benchmark.h>

#include "platform/services.h"
#include "tests/support/test_program.h"

namespace {

void BM_PollKeyWithEmptyBuffer(benchmark::State& state) {
  test::TestProgram<platform::Process> t;
  for (auto _ : state) platform::pollKey(t.p());
  benchmark::DoNotOptimize(t.p().lastScanCode);
}
BENCHMARK(BM_PollKeyWithEmptyBuffer);

void BM_ServicePoint(benchmark::State& state) {
  test::TestProgram<platform::Process> t;
  for (auto _ : state) t.m.servicePoint();
}
BENCHMARK(BM_ServicePoint);

void BM_BiosWaitOfOneDegreeStep(benchmark::State& state) {
  test::TestProgram<platform::Process> t;
  for (auto _ : state) platform::biosWait(t.p(), 0, 1000);
}
BENCHMARK(BM_BiosWaitOfOneDegreeStep);

}  // namespace
