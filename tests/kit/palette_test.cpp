// Palette upload in retrace-started chunks, and the dissolve.
#include "data/palette.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kit/image.h"
#include "tests/kit/kit_fixture.h"

namespace kit_test {
namespace {

using namespace kit;

// Sees every service point (each port access is one): the time and the DAC's change count.
class PortProbe : public machine::HostLink {
 public:
  struct Sample {
    uint64_t now;
    uint32_t dacVersion;
  };
  std::vector<Sample> samples;
  void onDeadline(machine::Machine& m) override {
    samples.push_back({m.now(), m.vga().dacVersion()});
    m.setHostDeadline(m.now() + 1);
  }
  void onKeyWait(machine::Machine&) override {}
  void sleepUntil(machine::Machine&, uint64_t) override {}

  // A run of DAC writes with no pause between them.
  struct Burst {
    uint64_t start;
    int writes;
  };
  // Each sample shows the writes made since the one before, at the earlier sample's time.
  std::vector<Burst> bursts() const {
    std::vector<Burst> out;
    uint64_t lastWrite = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
      const int writes = int(samples[i].dacVersion - samples[i - 1].dacVersion);
      if (writes == 0) continue;
      const uint64_t at = samples[i - 1].now;
      if (out.empty() || at - lastWrite > 4) out.push_back({at, 0});
      out.back().writes += writes;
      lastWrite = at;
    }
    return out;
  }
};

class PaletteTest : public KitTest {
 protected:
  // Watches one call; the clock starts in the middle of a frame.
  template <typename F>
  std::vector<PortProbe::Burst> watch(F&& f) {
    t.m.waitUntil(t.m.now() + machine::kPitHz / 140);
    t.m.setHost(&probe);
    t.m.setHostDeadline(t.m.now() + 1);
    f();
    probe.samples.push_back({t.m.now(), t.m.vga().dacVersion()});  // the last write's effect
    t.m.setHostDeadline(UINT64_MAX);
    t.m.setHost(&t.keys);
    return probe.bursts();
  }
  static uint64_t frameOf(uint64_t now) { return now * machine::kRetraceHz / machine::kPitHz; }
  static uint64_t sinceFrameStart(uint64_t now) {
    return now - (frameOf(now) * machine::kPitHz + machine::kRetraceHz - 1) / machine::kRetraceHz;
  }
  PortProbe probe;
};

TEST_F(PaletteTest, DefaultPaletteGoesUpInChunksOf100AtThreeSuccessiveRetraces) {
  const auto bursts = watch([&] { loadDefaultPalette(p()); });
  ASSERT_EQ(bursts.size(), 3u);
  const int expected[] = {300, 300, 168};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(bursts[i].writes, expected[i]) << i;
    EXPECT_TRUE(machine::Vga::inRetrace(bursts[i].start)) << i;
    EXPECT_LE(sinceFrameStart(bursts[i].start), 4u) << i;  // right at the start of the retrace
    if (i > 0) {
      EXPECT_EQ(frameOf(bursts[i].start), frameOf(bursts[i - 1].start) + 1) << i;
    }
  }
  EXPECT_EQ(t.m.vga().dac(), data::defaultPalette);
}

TEST_F(PaletteTest, RangeStartsAtItsFirstIndexAndLeavesTheRestAlone) {
  std::vector<uint8_t> rgb(150 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i % 64);
  const machine::Vga::Dac before = t.m.vga().dac();
  const auto bursts = watch([&] { setPaletteRange(p(), 10, 150, rgb.data()); });
  ASSERT_EQ(bursts.size(), 2u);
  EXPECT_EQ(bursts[0].writes, 300);
  EXPECT_EQ(bursts[1].writes, 150);
  const machine::Vga::Dac& dac = t.m.vga().dac();
  for (int i = 0; i < 768; ++i) {
    const bool inRange = i >= 30 && i < 30 + 450;
    EXPECT_EQ(dac[i], inRange ? rgb[i - 30] : before[i]) << i;
  }
}

TEST_F(PaletteTest, CountZeroTouchesNoPortAndDoesNotWait) {
  const uint64_t start = t.m.now();
  const uint32_t version = t.m.vga().dacVersion();
  setPaletteRange(p(), 0, 0, data::defaultPalette.data());
  setPaletteRange(p(), 0, -5, data::defaultPalette.data());
  EXPECT_EQ(t.m.now(), start);
  EXPECT_EQ(t.m.vga().dacVersion(), version);
}

TEST_F(KitTest, DissolveBringsTheWholeImageOntoTheScreenAndNothingElse) {
  const FarPtr full = image(200, 320);
  uint8_t* px = pixelsOf(p(), full);
  for (int i = 0; i < 64000; ++i) px[i] = uint8_t(1 + i % 251);
  // The header is not read: a wrong one changes nothing.
  memory().write16(full, 3);
  memory().write16(full.plus(2), 3);
  fillImage(p(), kScreen, 0);
  memory().write8({0xA000, 64000}, 0x66);
  dissolveToScreen(p(), full);
  EXPECT_EQ(0, std::memcmp(pixelsOf(p(), kScreen), px, 64000));
  EXPECT_EQ(memory().read8({0xA000, 64000}), 0x66);
}

// The 25 passes take machine time, and a host that shows the screen at its deadlines sees the
// picture half dissolved in between.
TEST_F(KitTest, DissolveTakesAFifthOfASecondAndShowsItsPasses) {
  struct Viewer : test::Typist {
    std::vector<int> shownPixels;  // the image's pixels on the Screen at each deadline
    void onDeadline(machine::Machine& m) override {
      const uint8_t* screen = m.memory().at(kScreen);
      shownPixels.push_back(int(std::count(screen, screen + 64000, uint8_t(7))));
      m.setHostDeadline(m.now() + machine::countsFromMillis(14));
    }
  } viewer;
  const FarPtr full = image(200, 320, 7);
  fillImage(p(), kScreen, 0);
  t.m.setHost(&viewer);
  t.m.setHostDeadline(t.m.now() + machine::countsFromMillis(14));
  const uint64_t start = t.m.now();
  dissolveToScreen(p(), full);
  const double seconds = machine::secondsFromCounts(t.m.now() - start);
  EXPECT_GE(seconds, 0.1);
  EXPECT_LE(seconds, 0.5);
  const auto partial = std::count_if(viewer.shownPixels.begin(), viewer.shownPixels.end(),
                                     [](int n) { return n > 0 && n < 64000; });
  EXPECT_GE(partial, 10);
  EXPECT_TRUE(std::is_sorted(viewer.shownPixels.begin(), viewer.shownPixels.end()));
  t.m.setHost(&t.keys);
}

}  // namespace
}  // namespace kit_test
