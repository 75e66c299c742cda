/*
 * Checks how a figure's path is drawn at random and how it becomes screen points. The random draws
 * are repeated for three size settings, and the extremes seen are gathered so that whole ranges
 * can be checked, not just single values. The point tests then compare the table with the
 * single-point function, check that a path closes, and work two roundings through by hand.
 */
#include "figures/path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>

#include "platform/process.h"
#include "tests/support/test_program.h"

namespace {

using figures::FigurePath;
using figures::PathPoint;

// The set drops repeated magnitudes, so 4, -4, 1 leaves two entries and fails, although its three
// values differ.
void expectFrequencyRules(const std::array<int16_t, 3>& f) {
  std::set<int> magnitudes;
  for (int16_t v : f) {
    EXPECT_NE(v, 0);
    EXPECT_LE(std::abs(v), 6);
    magnitudes.insert(std::abs(v));
  }
  EXPECT_EQ(magnitudes.size(), 3u) << f[0] << " " << f[1] << " " << f[2];
}

// The start values lie the wrong way round and outside every amplitude, so the first add sets both
// ends.
struct Extremes {
  int low = 1000, high = -1000;
  void add(int v) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
};

// Extremes go on growing over all the calls; the caller compares them with the exact limits after
// the last draw.
void expectAmplitudes(const std::array<int16_t, 3>& a, int16_t amplitudeMax, Extremes& seen) {
  for (int16_t v : a) {
    EXPECT_GE(std::abs(v), 20);
    EXPECT_LE(std::abs(v), amplitudeMax);
    seen.add(v);
  }
}

struct SizeCase {
  uint8_t sizeCharacter;
  int16_t xMax, yMax;
};

class ChoosePath : public testing::TestWithParam<SizeCase> {};

TEST_P(ChoosePath, KeepsItsRulesOverManyDraws) {
  test::TestProgram<platform::Process> t;
  platform::Process& p = t.p();
  const uint8_t six[6] = {'9', GetParam().sizeCharacter, ' ', ' ', ' ', ' '};
  const figures::Settings settings = figures::decodeSettings(six);
  Extremes x, y;
  std::set<int> frequencies;
  for (int i = 0; i < 1500; ++i) {
    // The product wraps at 65536, but the factor is odd, so the 1500 seeds all differ.
    p.randomSeed = uint16_t(i * 7919);
    FigurePath first, second;
    figures::choosePath(p, first, settings);
    figures::choosePath(p, second, settings, &first);
    for (const FigurePath* path : {&first, &second}) {
      expectFrequencyRules(path->yFrequency);
      expectFrequencyRules(path->xFrequency);
      expectAmplitudes(path->yAmplitude, GetParam().yMax, y);
      expectAmplitudes(path->xAmplitude, GetParam().xMax, x);
      for (int16_t f : path->xFrequency) frequencies.insert(f);
    }
    const auto sum = [](const std::array<int16_t, 3>& f) { return f[0] + f[1] + f[2]; };
    EXPECT_NE(sum(second.xFrequency), sum(first.xFrequency));
    // The helpers use EXPECT, which doesn't stop the test, so without this one broken rule would
    // be reported for up to 1500 draws.
    if (HasFailure()) return;
  }
  // Both signs and both ends of every range occur.
  EXPECT_EQ(frequencies.size(), 12u);
  EXPECT_EQ(y.low, -GetParam().yMax);
  EXPECT_EQ(y.high, GetParam().yMax);
  EXPECT_EQ(x.low, -GetParam().xMax);
  EXPECT_EQ(x.high, GetParam().xMax);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChoosePath,
                         testing::Values(SizeCase{'0', 55, 35}, SizeCase{' ', 70, 40},
                                         SizeCase{'1', 90, 60}));

// The scene's point table is pathPoint at every angle, for random terms of every frequency
// and sign and amplitudes up to the largest size.
TEST(PathPoints, AreThePathPointsAtEveryAngle) {
  std::mt19937 random(11);
  for (int n = 0; n < 2000; ++n) {
    figures::FigurePath path;
    // Magnitudes may repeat here, which choosePath doesn't allow, so the table is tested on more
    // than the paths a scene uses.
    for (size_t k = 0; k < 3; ++k) {
      for (std::array<int16_t, 3>* f : {&path.yFrequency, &path.xFrequency}) {
        do {
          (*f)[k] = int16_t(int(random() % 13) - 6);
        } while ((*f)[k] == 0);
      }
      path.yAmplitude[k] = int16_t(int(random() % 181) - 90);
      path.xAmplitude[k] = int16_t(int(random() % 181) - 90);
    }
    figures::PathPoints points;
    figures::pathPoints(path, points);
    for (int16_t t = 0; t <= 360; ++t) {
      ASSERT_EQ(points[size_t(t)], figures::pathPoint(path, t)) << "path " << n << ", t " << t;
    }
  }
}

TEST(PathPoint, StartsAndEndsAtTheSamePoint) {
  test::TestProgram<platform::Process> t;
  figures::Settings settings;
  settings.xAmplitudeMax = 90;
  settings.yAmplitudeMax = 60;
  for (int i = 0; i < 200; ++i) {
    FigurePath path;
    figures::choosePath(t.p(), path, settings);
    const PathPoint start = figures::pathPoint(path, 0);
    // At angle 0 each cosine is 1 and each sine 0, so the row is 100 plus the amplitudes and the
    // column stays 160.
    EXPECT_EQ(start.row, 100 + path.yAmplitude[0] + path.yAmplitude[1] + path.yAmplitude[2]);
    EXPECT_EQ(start.column, 160);
    EXPECT_EQ(figures::pathPoint(path, 360), start);
  }
}

TEST(PathPoint, RoundsEveryTermOnItsOwn) {
  FigurePath path;
  path.yFrequency = {2, -4, 1};
  path.yAmplitude = {21, 21, 20};
  path.xFrequency = {1, 5, -3};
  // Rounding only the sum would give 10.5 + 10.5 - 21 = 0 and column 160 instead of 161.
  path.xAmplitude = {21, 21, 21};
  // At 30 degrees: cos 60 = 50, cos -120 = -50, cos 30 = 87; sin 30 = 50, sin 150 = 50,
  // sin -90 = -100. Halves round away from zero term by term: 11 - 11 + 17 and 11 + 11 - 21.
  EXPECT_EQ(figures::pathPoint(path, 30), (PathPoint{117, 161}));
  // Negative products reduce to negative angles: 100 x -4 = -400 -> -40.
  path.yFrequency = {-4, 1, 2};
  // The zero amplitudes leave one term: 100 x cos -40 = 76.6, rounded to 77.
  path.yAmplitude = {100, 0, 0};
  EXPECT_EQ(figures::pathPoint(path, 100).row, 100 + 77);
}

}  // namespace
