// What the front-ends do at each 70 Hz frame: look for changes, scale changed pixels into a
// window, turn the picture into terminal cells and bytes.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "host/render/display_changes.h"
#include "host/render/scaling.h"
#include "host/terminal/picture_cells.h"
#include "host/terminal/terminal_painter.h"
#include "machine/machine.h"

namespace {
using namespace host::render;

struct TextMachine {
  TextMachine() {
    machine::Memory& mem = m.memory();
    mem.write8(machine::bda::kVideoMode, 3);
    mem.write8(machine::bda::kScreenColumns, 80);
    mem.write16(machine::bda::kCursorShape, 0x0607);
    for (uint16_t i = 0; i < 4000; i += 2)
      mem.write16({0xB800, i}, uint16_t(0x0700 | ('A' + i % 26)));
  }
  machine::Machine m;
};

// An idle prompt: nothing changed since the last frame.
void BM_TrackerTextUnchanged(benchmark::State& state) {
  TextMachine t;
  DisplayTracker tracker;
  tracker.update(t.m, 0);
  for (auto _ : state) benchmark::DoNotOptimize(tracker.update(t.m, 0));
}
BENCHMARK(BM_TrackerTextUnchanged);

// The cursor's blink: one cell redrawn.
void BM_TrackerTextCursorBlink(benchmark::State& state) {
  TextMachine t;
  DisplayTracker tracker;
  uint64_t at = 0;
  tracker.update(t.m, at);
  for (auto _ : state) {
    at = nextBlinkChangeAfter(at);
    benchmark::DoNotOptimize(tracker.update(t.m, at));
  }
}
BENCHMARK(BM_TrackerTextCursorBlink);

struct GraphicsMachine {
  GraphicsMachine() {
    m.memory().write8(machine::bda::kVideoMode, 0x13);
    for (int i = 0; i < 256; ++i)
      m.vga().setDacEntry(uint8_t(i), uint8_t(i / 4), uint8_t(i % 64), 20);
  }
  // A bead stamped somewhere: a 20 x 20 square of new pixels.
  void stamp(int n) {
    uint8_t* screen = m.memory().at(machine::addr::kScreen);
    const int x0 = (n * 37) % 300, y0 = (n * 23) % 180;
    for (int y = y0; y < y0 + 20; ++y) {
      for (int x = x0; x < x0 + 20; ++x) screen[y * 320 + x] = uint8_t(n + x + y);
    }
  }
  machine::Machine m;
};

void BM_TrackerGraphicsStamp(benchmark::State& state) {
  GraphicsMachine g;
  DisplayTracker tracker;
  tracker.update(g.m, 0);
  int n = 0;
  for (auto _ : state) {
    g.stamp(++n);
    benchmark::DoNotOptimize(tracker.update(g.m, 0));
  }
}
BENCHMARK(BM_TrackerGraphicsStamp);

// Mode 13h into a window (1440 x 900: square pixels scale 4, sharp 1200 x 900; 1280 x 1024:
// sharp 1280 x 960; 720 x 540, where the window opens on a 1280 x 1024 desktop: 2 x 2, then
// the smooth step), all of it or one stamp's worth.
void BM_ScaleIntoWindow(benchmark::State& state) {
  GraphicsMachine g;
  DisplayTracker tracker;
  tracker.update(g.m, 0);
  const int width = int(state.range(2)), height = int(state.range(3));
  const ScaleLayout layout =
      scaleLayout(width, height, 320, 200, state.range(1) ? ScaleLook::kSharp : ScaleLook::kSquare);
  std::vector<uint32_t> window(size_t(width) * size_t(height));
  uint32_t colours[256] = {};
  const PixelRect part = state.range(0) ? PixelRect{0, 0, 320, 200} : PixelRect{100, 100, 120, 120};
  for (auto _ : state) {
    scaleInto(tracker.frame(), part, layout, colours,
              {reinterpret_cast<uint8_t*>(window.data()), width * 4, 0});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScaleIntoWindow)
    ->Args({0, 0, 1440, 900})
    ->Args({1, 0, 1440, 900})
    ->Args({0, 1, 1440, 900})
    ->Args({1, 1, 1440, 900})
    ->Args({0, 1, 1280, 1024})
    ->Args({1, 1, 1280, 1024})
    ->Args({0, 1, 720, 540})
    ->Args({1, 1, 720, 540});

// The terminal: a stamp's change on a 160 x 50 terminal, cells and bytes.
void BM_TerminalStampFrame(benchmark::State& state) {
  GraphicsMachine g;
  DisplayTracker tracker;
  tracker.update(g.m, 0);
  host::terminal::GraphicsCells cells;
  host::terminal::CellGrid grid;
  host::terminal::TerminalPainter painter;
  cells.layout({160, 50}, 320, 200, false, grid);
  const RgbPalette palette = rgbPalette(g.m.vga().dac());
  std::string out;
  cells.update(tracker.frame(), palette, {}, grid);
  painter.paint(grid, {}, out);
  int n = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    g.stamp(++n);
    const DisplayChange change = tracker.update(g.m, 0);
    cells.update(tracker.frame(), palette, change.rows, grid);
    out.clear();
    painter.paint(grid, {}, out);
    bytes += out.size();
  }
  state.counters["bytes_per_frame"] = double(bytes) / double(state.iterations());
}
BENCHMARK(BM_TerminalStampFrame);

}  // namespace
