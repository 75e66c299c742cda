// The terminal front-end's cost for a fixed stretch of the tubes: the saver runs for the same
// machine time under the virtual clock (the same frames every run), once headless and once
// with every frame made into terminal bytes, and the CPU of the second is printed over the
// first's (x_headless). Under the virtual clock the headless run never sleeps, so its CPU is
// the machine's drawing alone; x_real puts the front-end's CPU a second of animation on top of
// the tubes run on the real clock with empty frames (measured here for a few seconds), which
// is what a user sees in top. The half blocks (the top and bottom pixel of each cell, no symbol
// search) are measured beside them as the floor of a symbols picture.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "host/frontend.h"
#include "host/headless.h"
#include "host/render/display.h"
#include "host/render/display_changes.h"
#include "host/script.h"
#include "host/session.h"
#include "host/terminal/terminal_painter.h"
#include "host/terminal/terminal_screen.h"
#include "host/tubes/fast_start.h"
#include "host/tubes/tubes_machine.h"

namespace {
using namespace host;

constexpr int kSeconds = 10;  // of machine time

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Hands each frame to `show` until the stretch is over, then switches the machine off.
class StretchFrontend : public HeadlessFrontend {
 public:
  explicit StretchFrontend(std::function<void(machine::Machine&)> show) : show_(std::move(show)) {}
  void present(machine::Machine& m) override {
    if (m.now() >= machine::countsFromSeconds(kSeconds)) throw machine::PowerOff{};
    show_(m);
  }

 private:
  std::function<void(machine::Machine&)> show_;
};

// The CPU seconds of one stretch of the tubes at `speed` ('6', '9').
double runTubes(char speed, const std::function<void(machine::Machine&)>& show) {
  tubes::TubesSetup setup;
  setup.parameters[0] = speed;
  setup.clock = machine::ClockKind::kVirtual;
  setup.seed = 1234;
  const double start = cpuSeconds();
  tubes::TubesMachine tubes(setup);
  StretchFrontend frontend(show);
  std::ostringstream diagnostics;
  Session session(frontend, true, std::nullopt, diagnostics);
  session.run(tubes.pc());
  return cpuSeconds() - start;
}

// CPU seconds a second of the tubes on the real clock with frames that show nothing: the
// floor a front-end stands on (machine time follows the host's from the first picture on).
double realHeadlessPerSecond(char speed) {
  constexpr int kRealSeconds = 5;
  tubes::TubesSetup setup;
  setup.parameters[0] = speed;
  setup.seed = 1234;
  tubes::TubesMachine tubes(setup);
  tubes::HostClockFromFirstPicture frontend(std::make_unique<HeadlessFrontend>());
  std::ostringstream diagnostics;
  Session session(frontend, true,
                  parseScript("wait " + std::to_string(kRealSeconds) + "s\nquit\n", "bench"),
                  diagnostics);
  const double start = cpuSeconds();
  const auto wallStart = std::chrono::steady_clock::now();
  session.run(tubes.pc());
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return (cpuSeconds() - start) / wall;
}

struct Headless {
  double virtualSeconds = 1e9;  // the stretch under the virtual clock
  double realPerSecond = 0;     // CPU seconds a second under the real clock
};

Headless headless(char speed) {
  static std::map<char, Headless> measured;
  if (const auto it = measured.find(speed); it != measured.end()) return it->second;
  Headless h;
  for (int i = 0; i < 3; ++i) {
    h.virtualSeconds = std::min(h.virtualSeconds, runTubes(speed, [](machine::Machine&) {}));
  }
  h.realPerSecond = realHeadlessPerSecond(speed);
  return measured[speed] = h;
}

// Each frame's host time, as the front-end sees it at 70 frames a second.
constexpr int64_t kFrameNanos = 14'285'714;

void report(benchmark::State& state, char speed, double seconds, size_t bytes, size_t frames) {
  const Headless h = headless(speed);
  const double run = seconds / double(state.iterations());
  const double frontendPerSecond = (run - h.virtualSeconds) / kSeconds;
  state.counters["x_headless"] = run / h.virtualSeconds;
  state.counters["x_real"] = (h.realPerSecond + frontendPerSecond) / h.realPerSecond;
  state.counters["frontend_cpu_s_per_s"] = frontendPerSecond;
  state.counters["headless_real_cpu_s_per_s"] = h.realPerSecond;
  state.counters["frames"] = double(frames) / double(state.iterations());
  state.counters["bytes_per_frame"] = double(bytes) / double(std::max<size_t>(frames, 1));
  state.counters["bytes_per_s"] = double(bytes) / double(state.iterations()) / kSeconds;
}

// The front-end's own work: display changes, cells, bytes. Arguments: columns, rows, speed,
// and 1 for the 4:3 shape (vornatubes, vornapc --aspect) or 0 for square pixels (vornapc).
void BM_TerminalTubes(benchmark::State& state) {
  const char speed = char('0' + state.range(2));
  double seconds = 0;
  size_t bytes = 0, frames = 0;
  for (auto _ : state) {
    terminal::TerminalCaps caps;  // 24-bit colour, sextants
    terminal::TerminalScreen screen(caps, state.range(3) != 0);
    screen.setSize({int(state.range(0)), int(state.range(1))}, terminal::TerminalSize{10, 20});
    std::string out;
    int64_t now = 0;
    seconds += runTubes(speed, [&](machine::Machine& m) {
      now += kFrameNanos;
      if (!screen.due(now)) return;  // as the front-end leaves it out
      out.clear();
      screen.update(m, now, out);
      bytes += out.size();
      frames += !out.empty();
    });
  }
  report(state, speed, seconds, bytes, frames);
}
BENCHMARK(BM_TerminalTubes)
    ->ArgsProduct({{80}, {24}, {6, 9}, {0, 1}})
    ->ArgsProduct({{160}, {50}, {6, 9}, {0, 1}})
    ->ArgsProduct({{240}, {70}, {6, 9}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// kitty pictures of the same stretch (80 x 24 cells of 10 x 20 pixels: twice the screen), at
// most 25 a second: the bytes a second they cost.
void BM_KittyTubes(benchmark::State& state) {
  const char speed = '6';
  double seconds = 0;
  size_t bytes = 0, frames = 0;
  for (auto _ : state) {
    terminal::TerminalCaps caps;
    caps.pictures = terminal::PictureMode::kKitty;
    terminal::TerminalScreen screen(caps, true);
    screen.setSize({80, 24}, terminal::TerminalSize{10, 20});
    std::string out;
    int64_t now = 0;
    seconds += runTubes(speed, [&](machine::Machine& m) {
      out.clear();
      screen.update(m, now += kFrameNanos, out);
      bytes += out.size();
      frames += !out.empty();
    });
  }
  report(state, speed, seconds, bytes, frames);
}
BENCHMARK(BM_KittyTubes)->Iterations(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Half blocks over the same stretch: each cell the pixels at the top and the bottom of its
// share of the picture, laid out as the symbols are (4:3 or square pixels), sent at every frame
// (P = 0, as the half blocks' front-end did) or at the symbols' pace (P = 1: the same frames as
// the symbols' rows). Arguments: columns, rows, speed, 4:3, P.
void BM_HalfBlockTubes(benchmark::State& state) {
  const char speed = char('0' + state.range(2));
  const int columns = int(state.range(0)), rows = int(state.range(1));
  const bool aspect43 = state.range(3) != 0, paced = state.range(4) != 0;
  double seconds = 0;
  size_t bytes = 0, frames = 0;
  for (auto _ : state) {
    render::DisplayTracker tracker;
    terminal::TerminalPainter painter;
    painter.setInvertBlocks(true);  // as the screen's painter
    terminal::CellGrid grid;
    terminal::GraphicsCells layout;  // the picture in the symbols' place
    layout.layout({columns, rows}, render::kGraphicsWidth, render::kGraphicsHeight, aspect43, grid);
    // Named copies: a lambda may not capture structured bindings before clang 16.
    const auto area = layout.area();
    const int left = area.left, top = area.top, width = area.width, height = area.height;
    std::string out;
    int64_t now = 0, next = 0;
    seconds += runTubes(speed, [&](machine::Machine& m) {
      now += kFrameNanos;
      if (paced && now < next) return;
      next = now + 24'000'000;
      const render::DisplayChange change = tracker.update(m);
      if (change.changed.empty() || !tracker.showsGraphics()) return;
      const render::RgbPalette palette = render::rgbPalette(tracker.dac());
      const render::IndexedFrame& frame = tracker.frame();
      for (int y = 0; y < height; ++y) {
        const int upper = y * 2 * frame.height / (height * 2);
        const int lower = (y * 2 + 1) * frame.height / (height * 2);
        for (int x = 0; x < width; ++x) {
          const int px = x * frame.width / width;
          grid.at(left + x, top + y) = {U'\u2580', palette[frame.at(px, upper)],
                                        palette[frame.at(px, lower)]};
        }
      }
      out.clear();
      painter.paint(grid, {}, out);
      bytes += out.size();
      frames += !out.empty();
    });
  }
  report(state, speed, seconds, bytes, frames);
}
BENCHMARK(BM_HalfBlockTubes)
    ->ArgsProduct({{80}, {24}, {6, 9}, {0, 1}, {0, 1}})
    ->ArgsProduct({{160}, {50}, {6, 9}, {0, 1}, {0, 1}})
    ->ArgsProduct({{240}, {70}, {6, 9}, {0, 1}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
