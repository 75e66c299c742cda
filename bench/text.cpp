// Texts, panels and menus on a powered-on machine (virtual clock: the reveal's pauses cost no
// host time, so what is measured is the drawing).
#include "kit/text.h"

#include <benchmark/benchmark.h>

#include "data/fonts.h"
#include "kit/panels.h"
#include "tests/support/test_program.h"

namespace {

constexpr uint8_t kSlots[16] = {0, 232, 223, 69, 67, 25, 26, 26, 27, 28, 29, 158, 223, 90, 66, 66};

// One menu line in the large font, recoloured glyph by glyph.
void DrawLargeMenuLine(benchmark::State& state) {
  test::TestProgram<kit::Program> t;
  t.p().largeFontBlock = data::largeFontBlock();
  kit::selectLargeFont(t.p());
  for (auto _ : state) {
    kit::drawStringCentred(t.p(), "Screen blank delay:", kit::kScreen, 118, 176, kSlots);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 19);
}
BENCHMARK(DrawLargeMenuLine);

void MeasureSmallText(benchmark::State& state) {
  test::TestProgram<kit::Program> t;
  kit::selectSmallFont(t.p());
  int16_t total = 0;
  for (auto _ : state) {
    total = int16_t(total + kit::textWidth(t.p(), "THIS IS A DEMONSTRATION ONLY.", 29));
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(MeasureSmallText);

// The setup's main panel: frame, 77 reveal steps, shadow.
void OpenMainMenuPanel(benchmark::State& state) {
  test::TestProgram<kit::Program> t;
  for (auto _ : state) {
    kit::openPanel(t.p(), 113, 157, 20, 20);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(OpenMainMenuPanel);

}  // namespace
