// The figure animation at speed 9 (no waits) on a headless machine with the virtual clock.
#include <benchmark/benchmark.h>

#include "figures/animation.h"
#include "figures/scene.h"
#include "kit/image.h"
#include "platform/process.h"
#include "tests/support/test_machine.h"

namespace {

using figures::beadSize;
using machine::FarPtr;

figures::AnimationImages allocateImages(platform::Process& p) {
  figures::AnimationImages images;
  images.workPattern = kit::allocImage(p, 18, 18);
  images.lightMap = kit::allocImage(p, beadSize, beadSize);
  for (FarPtr& b : images.firstBeads) b = kit::allocImage(p, beadSize, beadSize);
  for (FarPtr& b : images.secondBeads) b = kit::allocImage(p, beadSize, beadSize);
  return images;
}

// Whole scenes through runAnimation, one scene a call, with the defaults of a blank parameter
// string apart from speed 9 and the figure count.
void scenes(benchmark::State& state, figures::FigureCount count) {
  test::TestProgram<platform::Process> t;
  platform::Process& p = t.p();
  figures::Settings settings = figures::decodeSettings("9     ");
  settings.figureCount = count;
  for (auto _ : state) {
    figures::runAnimation(p, settings, 1, figures::DemoVariant{});
  }
  state.counters["scenes/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SceneOneFigure(benchmark::State& state) {
  scenes(state, figures::FigureCount::One);
}
void BM_SceneTwoFigures(benchmark::State& state) {
  scenes(state, figures::FigureCount::Two);
}

void BM_BuildBeadSet(benchmark::State& state) {
  test::TestProgram<platform::Process> t;
  platform::Process& p = t.p();
  const figures::AnimationImages images = allocateImages(p);
  figures::SceneState scene = figures::sceneStateFor(images);
  const figures::Settings settings;
  for (auto _ : state) {
    benchmark::DoNotOptimize(figures::buildBeadSet(p, scene.figure[0].beads, settings, scene.work));
  }
}

// One stamp and one key poll per pixel step, along a 100-pixel line.
void BM_Advance100Steps(benchmark::State& state) {
  test::TestProgram<platform::Process> t;
  platform::Process& p = t.p();
  const figures::AnimationImages images = allocateImages(p);
  figures::SceneState scene = figures::sceneStateFor(images);
  figures::buildBeadSet(p, scene.figure[0].beads, figures::Settings{}, scene.work);
  figures::Figure& f = scene.figure[0];
  for (auto _ : state) {
    f.previous = {50, 100};
    benchmark::DoNotOptimize(figures::advanceFigure(p, f, {150, 160}));
  }
  state.counters["stamps/s"] =
      benchmark::Counter(100.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DissolveIntoPattern(benchmark::State& state) {
  test::TestProgram<platform::Process> t;
  platform::Process& p = t.p();
  const figures::AnimationImages images = allocateImages(p);
  figures::SceneState scene = figures::sceneStateFor(images);
  figures::buildBeadSet(p, scene.figure[0].beads, figures::Settings{}, scene.work);
  for (auto _ : state) {
    benchmark::DoNotOptimize(figures::dissolveIntoPattern(p, scene.work.workPattern));
  }
}

BENCHMARK(BM_SceneOneFigure)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneTwoFigures)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildBeadSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Advance100Steps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DissolveIntoPattern)->Unit(benchmark::kMicrosecond);

}  // namespace
