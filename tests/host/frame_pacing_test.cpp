// Which of the 70 Hz frames a slower display is sent: as many as it refreshes, evenly, none
// left unshown for good, and no burst after a pause.
#include "host/render/frame_pacing.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/clock.h"

namespace {
using host::render::FramePacing;

// Machine time of the retrace's frame n.
uint64_t frameAt(uint64_t n) {
  return n * machine::kPitHz / machine::kRetraceHz;
}

TEST(FramePacing, TakesAsManyFramesAsTheDisplayRefreshesSpreadEvenly) {
  struct Case {
    int refreshHz;
    int takenOf700;   // frames taken of ten seconds' 700
    int longestSkip;  // frames skipped in a row, at most
  };
  const Case cases[] = {
      {60, 600, 1}, {50, 500, 1}, {30, 300, 2}, {0, 700, 0}, {70, 700, 0}, {144, 700, 0},
  };
  for (const Case& c : cases) {
    FramePacing pacing(c.refreshHz);
    int taken = 0, skipped = 0, longest = 0;
    for (uint64_t n = 0; n < 700; ++n) {
      if (pacing.take(frameAt(n))) {
        ++taken;
        skipped = 0;
        EXPECT_FALSE(pacing.due());
      } else {
        longest = std::max(longest, ++skipped);
        EXPECT_TRUE(pacing.due());
      }
    }
    const std::string at = std::to_string(c.refreshHz) + " Hz";
    EXPECT_NEAR(taken, c.takenOf700, 1) << at;
    EXPECT_EQ(longest, c.longestSkip) << at;
  }
}

TEST(FramePacing, APauseLetsNoBurstThroughAndAForcedFrameCountsAsShown) {
  FramePacing pacing(60);
  for (uint64_t n = 0; n < 70; ++n) pacing.take(frameAt(n));
  // A second with no frames (a key wait) saves up two refreshes, not sixty: every frame
  // is taken for a few frames only, then one in seven is left out again.
  uint64_t n = 140;
  while (pacing.take(frameAt(n))) ++n;
  EXPECT_GE(n - 140, 7u);
  EXPECT_LE(n - 140, 9u);
  // A frame left out, then shown before a long sleep: nothing is due any more, and the
  // next frame a moment later is left out rather than drawn at once again.
  ASSERT_TRUE(pacing.due());
  pacing.force(frameAt(n) + 100);
  EXPECT_FALSE(pacing.due());
  EXPECT_FALSE(pacing.take(frameAt(n + 1)));
}

}  // namespace
