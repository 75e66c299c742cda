// The reference PC's costs: a scene of two thick figures takes about 1 s of machine time at
// speed "9" and about 4 s at the default speed "6" (its 3.24 s of waits and the drawing).
#include <gtest/gtest.h>

#include "figures/scene.h"
#include "machine/clock.h"
#include "platform/process.h"
#include "tests/support/test_program.h"

namespace {

struct SpeedCase {
  const char* settings;  // positions 2 to 7 of the parameter string
  double secondsPerScene;
};

class SceneTime : public testing::TestWithParam<SpeedCase> {};

TEST_P(SceneTime, IsWithinAFifthOfTheTarget) {
  test::TestProgram<platform::Process> t;
  platform::Process& p = t.p();
  const figures::Settings settings = figures::decodeSettings(GetParam().settings);
  figures::SceneState scene = figures::sceneStateFor(figures::reserveAnimationImages(p));
  constexpr int kScenes = 12;  // paths and radii are drawn at random: an average of several
  const uint64_t start = t.m.now();
  for (int i = 0; i < kScenes; ++i) ASSERT_FALSE(figures::runScene(p, settings, scene));
  const double perScene = machine::secondsFromCounts(t.m.now() - start) / kScenes;
  EXPECT_NEAR(perScene, GetParam().secondsPerScene, GetParam().secondsPerScene * 0.2);
}

INSTANTIATE_TEST_SUITE_P(TwoThickFigures, SceneTime,
                         testing::Values(SpeedCase{"9 12  ", 1.0}, SpeedCase{"6 12  ", 4.0}));

}  // namespace
