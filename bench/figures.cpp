// The figure animation at speed 9 (no waits) on a headless machine with the virtual clock.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "figures/animation.h"
#include "figures/scene.h"
#include "kit/image.h"
#include "platform/process.h"
#include "tests/figures/guest_hooks.h"
#include "tests/support/test_program.h"

namespace {

using figures::kBeadSize;
using machine::FarPtr;

figures::AnimationImages allocateImages(platform::Process& p) {
  figures::AnimationImages images;
  images.workPattern = kit::allocImage(p, 18, 18);
  images.lightMap = kit::allocImage(p, kBeadSize, kBeadSize);
  for (FarPtr& b : images.firstBeads) b = kit::allocImage(p, kBeadSize, kBeadSize);
  for (FarPtr& b : images.secondBeads) b = kit::allocImage(p, kBeadSize, kBeadSize);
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

// --- The stamp limit: a plain 15 x 15 transparent stamp loop with 16-byte masks, no project
// code, over the same screen. Measured once a run so that every sweep line can be set beside it:
// the fastest of a few rounds, so that a round another process took the core from does not
// stand for the host. The loop and the sweep's scenes are functions of their own so that
// callgrind can count their instructions alone (bench/scene_instructions.sh, which takes the
// loop's count over all the rounds' stamps).
constexpr int kLimitRounds = 5;
constexpr int kLimitStamps = 400'000;  // a round's

[[gnu::noinline]] void stampLimitLoop(uint8_t* screen, const uint8_t* bead, int stamps) {
  int row = 0, col = 0;
  for (int i = 0; i < stamps; ++i) {
    uint8_t* to = screen + row * 320 + col;
    for (int r = 0; r < 15; ++r, to += 320) {
#ifdef __SSE2__
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bead + r * 16));
      const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
      const __m128i zero = _mm_cmpeq_epi8(s, _mm_setzero_si128());
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                       _mm_or_si128(_mm_andnot_si128(zero, s), _mm_and_si128(zero, t)));
#else
      for (int c = 0; c < 15; ++c) {
        if (bead[r * 16 + c] != 0) to[c] = bead[r * 16 + c];
      }
#endif
    }
    if (++col == 300) {
      col = 0;
      if (++row == 180) row = 0;
    }
  }
  benchmark::DoNotOptimize(screen);
}

double stampLimitNanos() {
  static const double nanos = [] {
    std::vector<uint8_t> screen(64000 + 16, 0), bead(15 * 16, 0);
    for (int r = 0; r < 15; ++r) {
      for (int c = 0; c < 15; ++c) {
        const int dr = r - 7, dc = c - 7;
        bead[size_t(r * 16 + c)] = dr * dr + dc * dc <= 49 ? uint8_t(100 + (r + c) % 8) : 0;
      }
    }
    double fastest = 0;
    for (int round = 0; round < kLimitRounds; ++round) {
      const auto start = std::chrono::steady_clock::now();
      stampLimitLoop(screen.data(), bead.data(), kLimitStamps);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (round == 0 || seconds < fastest) fastest = seconds;
    }
    return fastest * 1e9 / kLimitStamps;
  }();
  return nanos;
}

void BM_StampLimit(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(stampLimitNanos());
  state.counters["ns/stamp"] = stampLimitNanos();
}

// --- The scene sweep over the settings that change the work: figures (1, 2), size (small,
// middle, large), tubes (thin, thick), clear (never, always). Stamps a scene are counted in a
// run of the same scenes beforehand, through a counting keyboard hook: every poll that is not a
// bead build's (two a bead) or a dissolve pass's is a stamp's.
constexpr int kSweepScenes = 8;

double stampsPerScene(const figures::Settings& settings) {
  test::TestProgram<platform::Process> t;
  platform::Process& p = t.p();
  test::KeyInjector polls(t.m, test::KeyInjector::never());
  figures::SceneState scene = figures::sceneStateFor(figures::reserveAnimationImages(p));
  uint64_t otherPolls = 0;
  for (int i = 0; i < kSweepScenes; ++i) {
    figures::runScene(p, settings, scene);
    otherPolls += 2u * uint64_t(scene.figure[0].beads.beadCount + scene.figure[1].beads.beadCount);
    if (settings.clearScreen == figures::ClearScreen::Always) otherPolls += 25;
  }
  return double(polls.polls() - otherPolls) / kSweepScenes;
}

[[gnu::noinline]] void sweepScenes(platform::Process& p, const figures::Settings& settings,
                                   figures::SceneState& scene) {
  for (int i = 0; i < kSweepScenes; ++i) figures::runScene(p, settings, scene);
}

void BM_SceneSweep(benchmark::State& state) {
  const char figuresDigit = char('0' + state.range(0));
  const char size = "0 1"[state.range(1)];
  const char tubes = char('0' + state.range(2));
  const char clear = char('0' + state.range(3));
  const std::string characters = {'9', size, tubes, figuresDigit, '1', clear};
  const figures::Settings settings = figures::decodeSettings(characters.c_str());
  const double stamps = stampsPerScene(settings);
  double scenes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    test::TestProgram<platform::Process> t;
    platform::Process& p = t.p();
    figures::SceneState scene = figures::sceneStateFor(figures::reserveAnimationImages(p));
    state.ResumeTiming();
    sweepScenes(p, settings, scene);
    scenes += kSweepScenes;
  }
  state.SetLabel(std::string(figuresDigit == '1' ? "one" : "two") + " figure(s), " +
                 (size == '0'   ? "small"
                  : size == '1' ? "large"
                                : "middle") +
                 ", " + (tubes == '0' ? "thin" : "thick") + ", " +
                 (clear == '0' ? "kept" : "cleared"));
  state.counters["stamps/scene"] = stamps;
  state.counters["us/scene"] =
      benchmark::Counter(scenes * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["ns/stamp"] = benchmark::Counter(
      scenes * stamps * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The share of the scene's time that the stamps alone would take at the limit.
  state.counters["of limit"] =
      benchmark::Counter(scenes * stamps * stampLimitNanos() * 1e-9, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_StampLimit)->Iterations(1);
BENCHMARK(BM_SceneSweep)
    ->ArgsProduct({{1, 2}, {0, 1, 2}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_SceneOneFigure)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneTwoFigures)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildBeadSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Advance100Steps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DissolveIntoPattern)->Unit(benchmark::kMicrosecond);

}  // namespace
