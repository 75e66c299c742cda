// The graphics kit's hot paths on a powered-on machine.
#include <benchmark/benchmark.h>

#include "kit/lines.h"
#include "kit/panels.h"
#include "tests/support/test_program.h"

namespace {

using machine::FarPtr;

// Owns the machine a benchmark draws on. Images are filled row by row with seven repeating values
// from `first`: 8 gives 8 to 14, with no zero among them, while 0 gives 0 to 6 and so includes
// zeros.
struct Bench {
  test::TestProgram<platform::Process> t;
  platform::Process& p() { return t.p(); }
  FarPtr image(int16_t rows, int16_t cols, uint8_t first) {
    const FarPtr ref = kit::allocImage(p(), rows, cols);
    uint8_t* px = kit::pixelsOf(p(), ref);
    for (int i = 0; i < rows * cols; ++i) px[i] = uint8_t(first + i % 7);
    return ref;
  }
};

// A 15 x 15 sprite with a transparent corner and border, as a bead is drawn.
void TransparentCopy15x15(benchmark::State& state) {
  Bench b;
  const FarPtr sprite = b.image(15, 15, 8);
  uint8_t* px = kit::pixelsOf(b.p(), sprite);
  for (int r = 0; r < 15; ++r) {
    for (int c = 0; c < 15; ++c) {
      // Zeroes everything beyond radius 7 of the centre pixel (7, 7): corner (0, 0) has 49 + 49 =
      // 98 and is cleared, edge middle (0, 7) has exactly 49 and stays.
      if ((r - 7) * (r - 7) + (c - 7) * (c - 7) > 49) px[r * 15 + c] = 0;
    }
  }
  int16_t col = 0;
  for (auto _ : state) {
    kit::copyImage(b.p(), sprite, kit::kScreen, 90, col, kit::transparent);
    // Columns run 0, 3, ... 297 and wrap, so the 15-pixel sprite ends at column 311 at most,
    // inside the 320-pixel row.
    col = int16_t((col + 3) % 300);
    // Makes the compiler treat the pixel writes as observed, so it cannot drop them.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TransparentCopy15x15);

void OpaqueFullScreenCopy(benchmark::State& state) {
  Bench b;
  const FarPtr full = b.image(200, 320, 1);
  for (auto _ : state) {
    kit::copyImage(b.p(), full, kit::kScreen, 0, 0, kit::opaque);
    benchmark::ClobberMemory();
  }
  // 200 x 320 one-byte pixels; keep this in step with the image size above.
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(OpaqueFullScreenCopy);

void DrawLineAcrossTheScreen(benchmark::State& state) {
  Bench b;
  int16_t row = 0;
  for (auto _ : state) {
    // Both end columns lie outside 0 to 319, and the slope changes with each pass: row 0 goes down
    // to 199, row 199 goes up to 0.
    kit::drawLine(b.p(), 9, row, -10, int16_t(199 - row), 330, kit::kScreen);
    row = int16_t((row + 1) % 200);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DrawLineAcrossTheScreen);

void SteepLine(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    // 199 rows against 60 columns, so the line advances mainly by rows, unlike the wide one above.
    kit::drawLine(b.p(), 9, 0, 100, 199, 160, kit::kScreen);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SteepLine);

void FillRect100x100(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    kit::fillRect(b.p(), 5, 100, 100, kit::kScreen, 50, 110);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FillRect100x100);

void ShadeImage15x15(benchmark::State& state) {
  Bench b;
  const FarPtr bead = b.image(15, 15, 17);
  const FarPtr light = b.image(15, 15, 0);
  for (auto _ : state) {
    kit::shadeImage(b.p(), bead, light);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ShadeImage15x15);

void DissolveToScreen(benchmark::State& state) {
  Bench b;
  const FarPtr full = b.image(200, 320, 1);
  for (auto _ : state) {
    // The screen is not cleared between passes, so later ones start from what the previous pass
    // left there.
    kit::dissolveToScreen(b.p(), full);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DissolveToScreen);

// A notice panel's reveal: the picture grows from its centre, one ring of rows and columns a
// step, with the steps' pauses in machine time.
void RevealPanel30x140(benchmark::State& state) {
  Bench b;
  const FarPtr panel = b.image(30, 140, 100);
  for (auto _ : state) {
    // Column 90 centres the 140-pixel panel: (320 - 140) / 2.
    kit::revealImage(b.p(), panel, 83, 90, kit::opaque);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RevealPanel30x140);

}  // namespace
