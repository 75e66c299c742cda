// Degree trigonometry, the rounded multiply-divide, the helpers, the key sort and randomIn.
#include "kit/arith.h"

#include <algorithm>
#include <random>

#include "kit/wide.h"
#include "tests/kit/kit_fixture.h"

namespace kit_test {
namespace {

using namespace kit;

// Results are hundredths of the sine and follow the table, not a freshly rounded sine: 2 degrees
// gives 4 although 100 * sin is about 3.49. The last rows reach the 16-bit ends of the angle:
// 32767 is 91 turns and 7 degrees, -32768 is 91 turns back and 8 more.
TEST(Trigonometry, FoldsTheQuadrantsOntoTheTable) {
  const struct {
    int16_t angle, sine;
  } sines[] = {{0, 0},     {90, 100}, {180, 0},    {270, -100}, {-90, -100},  {450, 100},
               {2, 4},     {13, 23},  {14, 25},    {178, 4},    {182, -4},    {358, -4},
               {-360, 0},  {359, -2}, {-1, -2},    {30, 50},    {150, 50},    {210, -50},
               {330, -50}, {720, 0},  {32767, 12}, {-361, -2},  {-32768, -14}};
  for (const auto& c : sines) EXPECT_EQ(sinDeg(c.angle), c.sine) << c.angle;
  const struct {
    int16_t angle, cosine;
  } cosines[] = {{0, 100}, {180, -100}, {90, 0}, {-450, 0}, {-90, 0}, {60, 50}, {88, 4}};
  for (const auto& c : cosines) EXPECT_EQ(cosDeg(c.angle), c.cosine) << c.angle;
}

TEST(Trigonometry, CosineIsTheSineNinetyDegreesOn) {
  // The angles stay well inside 16 bits. Past 32767 the sum a + 90 would wrap by 65536, which is
  // not a whole number of turns.
  for (int a = -360; a <= 1000; ++a) EXPECT_EQ(cosDeg(int16_t(a)), sinDeg(int16_t(a + 90))) << a;
}

// A quotient too large for the result keeps its low 16 bits: 70000 / 1 gives 70000 - 65536 = 4464,
// and -131071 / 2 is -65535.5, rounded to -65536, whose low bits are 0. A zero divisor gives 16959
// with the dividend's sign, a zero dividend counting as positive.
TEST(RoundedDivision, RoundsHalvesAwayFromZeroAndKeepsTheLow16BitsOfTheSentinel) {
  const struct {
    int32_t dividend;
    int16_t divisor, quotient;
  } cases[] = {{5, 2, 3},
               {-5, 2, -3},
               {5, -2, -3},
               {-5, -2, 3},
               {4, 3, 1},
               {-4, 3, -1},
               {2, 3, 1},
               {1, 3, 0},
               {0, 0, 16959},
               {-1, 0, -16959},
               {7, 0, 16959},
               {0, 5, 0},
               {70000, 1, 4464},
               {-70000, 1, -4464},
               {65536, 2, -32768},
               {INT32_MIN, 1, 0},
               {INT32_MAX, -32768, 0},
               {-131071, 2, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(roundDiv(c.dividend, c.divisor), c.quotient) << c.dividend << "/" << c.divisor;
  }
}

// The product has to be held in more than 16 bits: 300 * 300 is 90000, which cut to 16 bits would
// be 24464 and give 82 instead of 300.
TEST(RoundedDivision, MulDivFormsTheFullProduct) {
  const struct {
    int16_t a, b, c, result;
  } cases[] = {{7, 1, 2, 4},           {-7, 1, 2, -4},
               {5, 1, 4, 1},           {100, 256, 0, 16959},
               {-100, 256, 0, -16959}, {10, 256, 4, 640},
               {300, 300, 300, 300},   {32767, 32767, 32767, 32767},
               {-32768, 2, 4, -16384}, {200, 200, 3, 13333}};
  for (const auto& c : cases)
    EXPECT_EQ(mulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

TEST(RoundedDivision, WideMulDivAgreesWhereTheResultFits16Bits) {
  std::mt19937 random(3);
  int compared = 0;
  for (int i = 0; i < 200000; ++i) {
    const int16_t a = int16_t(random()), b = int16_t(random() % 700), c = int16_t(random());
    const int32_t wide = mulDivWide(a, b, c);
    // A zero divisor and results beyond 16 bits are left out, since mulDiv can only return an
    // int16_t.
    if (c == 0 || wide < INT16_MIN || wide > INT16_MAX) continue;
    ASSERT_EQ(wide, mulDiv(a, b, c)) << a << "*" << b << "/" << c;
    ++compared;
  }
  // Guards against a run that passes because nearly every triple was skipped.
  EXPECT_GT(compared, 100000);
}

// The stepped form against the division at every step, for every divisor up to 200 and
// numerator up to 400 of either sign (the path's products, divisor 100, among them; the
// numerator also passes twice the divisor), and near the 16-bit limits, where a step's product
// passes 16 bits and -32768's magnitude does not fit an int16_t.
TEST(RoundedDivision, SteppedMulDivIsMulDivAtEveryStep) {
  // The i-th call of next() must equal i * numerator / divisor, so it is called exactly once per
  // step. For 1 / 2 the steps give 1, 1, 2. The first mismatch ends the pair, which keeps one
  // wrong pair from flooding the log.
  const auto compare = [](int16_t numerator, int16_t divisor, int32_t stepsToCheck) {
    MulDivSteps steps(numerator, divisor);
    for (int32_t i = 1; i <= stepsToCheck; ++i) {
      const int16_t stepped = steps.next();
      if (stepped != mulDiv(int16_t(i), numerator, divisor)) {
        ADD_FAILURE() << i << " x " << numerator << " / " << divisor << ": " << stepped;
        return;
      }
    }
  };
  for (int16_t divisor = 1; divisor <= 200; ++divisor) {
    for (int16_t numerator = -400; numerator <= 400; ++numerator)
      compare(numerator, divisor, divisor);
  }
  for (const int16_t numerator : {-32768, -32767, -16384, 32767, 16383, 1, -1, 0}) {
    for (const int16_t divisor : {1, 2, 3, 100, 16383, 16384, 32767}) {
      // The 300 extra steps go on past the point where the quotient reaches the numerator. The cap
      // keeps i within int16_t, as 32767 + 300 would wrap in the cast.
      compare(numerator, divisor, std::min<int32_t>(32767, divisor + 300));
    }
  }
}

TEST(Helpers, AbsSignMaxMin) {
  EXPECT_EQ(absValue(-5), 5);
  EXPECT_EQ(absValue(5), 5);
  EXPECT_EQ(absValue(0), 0);
  EXPECT_EQ(absValue(-32768), -32768);  // its low 16 bits
  EXPECT_EQ(signOf(-1), -1);
  // Zero counts as positive, as it does for the dividend of a division by zero.
  EXPECT_EQ(signOf(0), 1);
  EXPECT_EQ(signOf(-32768), -1);
  EXPECT_EQ(signOf(32767), 1);
  EXPECT_EQ(maxOf(3, -4), 3);
  EXPECT_EQ(maxOf(-4, 3), 3);
  EXPECT_EQ(minOf(3, -4), -4);
  EXPECT_EQ(minOf(-4, 3), -4);
}

struct Sorted {
  std::vector<int16_t> keys, a, b;
  int16_t kept;
};

// Tags each key with its original position, 'a' + i and 100 + i, so the companions show which
// entry ended up where. Without companions a and b keep these starting tags and say nothing about
// the sort.
Sorted sorted(std::vector<int16_t> keys, int16_t drop, bool withCompanions = true) {
  std::vector<int16_t> a(keys.size()), b(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    a[i] = int16_t('a' + i);
    b[i] = int16_t(100 + i);
  }
  const int16_t kept = sortKeys(keys.data(), withCompanions ? a.data() : nullptr,
                                withCompanions ? b.data() : nullptr, int16_t(keys.size()), drop);
  // Only the first kept entries count as the result; whatever sortKeys leaves behind them is cut
  // off before comparing.
  keys.resize(size_t(kept));
  a.resize(size_t(kept));
  b.resize(size_t(kept));
  return {keys, a, b, kept};
}

using V = std::vector<int16_t>;

TEST(SortKeys, SortsWithCompanionsAndDropsDuplicates) {
  const Sorted dropped = sorted({5, 3, 5, 1}, 1);
  EXPECT_EQ(dropped.kept, 3);
  EXPECT_EQ(dropped.keys, (V{1, 3, 5}));
  // Of the two 5s the first survives: 'a' stays and 'c' is gone.
  EXPECT_EQ(dropped.a, (V{'d', 'b', 'a'}));
  EXPECT_EQ(dropped.b, (V{103, 101, 100}));

  const Sorted kept = sorted({5, 3, 5, 1}, 0);
  EXPECT_EQ(kept.kept, 4);
  EXPECT_EQ(kept.keys, (V{1, 3, 5, 5}));
}

// The last row also pins the order of equal keys: {9, 1, 9, 1} gives b, d, a, c, so equals stay in
// their original order.
TEST(SortKeys, EdgeCases) {
  const struct {
    V keys;
    int16_t drop;
    V sortedKeys, companions;
  } cases[] = {
      {{7}, 1, {7}, {'a'}},
      {{4, 4, 4, 4}, 1, {4}, {'a'}},
      {{2, 2, 1, 1}, 1, {1, 2}, {'c', 'a'}},
      {{3, 2, 1}, 1, {1, 2, 3}, {'c', 'b', 'a'}},
      {{-32768, 32767, 0, -1}, 0, {-32768, -1, 0, 32767}, {'a', 'd', 'c', 'b'}},
      {{1, 9, 1}, 1, {1, 9}, {'a', 'b'}},
      {{9, 1, 9, 1}, 2, {1, 1, 9, 9}, {'b', 'd', 'a', 'c'}},  // only 1 drops duplicates
  };
  for (const auto& c : cases) {
    const Sorted s = sorted(c.keys, c.drop);
    EXPECT_EQ(s.keys, c.sortedKeys);
    EXPECT_EQ(s.a, c.companions);
  }
  EXPECT_EQ(sorted({}, 1).kept, 0);
  EXPECT_EQ(sorted({3, 1, 3}, 1, false).keys, (V{1, 3}));
}

using RandomTest = KitTest;

TEST_F(RandomTest, SeedRotatesMixesItsBytesAndAddsBothTickWords) {
  memory().write32(machine::bda::kTickCount, 0x00012345);
  // seed 0: rotated 0, bytes 0 + 0, plus 0001h and 2345h.
  EXPECT_EQ(randomIn(p(), 0, 9), 0x2346 % 10);
  // The seed is checked as well as the result, which shows it only modulo the size of the range.
  EXPECT_EQ(p().randomSeed, 0x2346);
  // 2346h rotated is 468Ch; its low byte becomes 8Ch + 46h = D2h; plus the ticks: 6A18h.
  EXPECT_EQ(randomIn(p(), 100, 199), 100 + 0x6A18 % 100);
  EXPECT_EQ(p().randomSeed, 0x6A18);
  // A seed with its top bit set: 0xC3F0 rotated is 87E1h, low byte E1h + 87h = 68h (mod 256).
  p().randomSeed = 0xC3F0;
  // With zero ticks the mixed seed stands alone. A carry out of the low byte would show here as
  // 8868h.
  memory().write32(machine::bda::kTickCount, 0);
  // 8768h is 34664 and leaves 3 modulo 11, giving -2. Taken as signed, the seed would leave a
  // negative remainder and fall below the range.
  EXPECT_EQ(randomIn(p(), -5, 5), -5 + 0x8768 % 11);
  EXPECT_EQ(p().randomSeed, 0x8768);
}

TEST_F(RandomTest, ResultStaysInItsRangeWhichIsTakenAsUnsigned) {
  memory().write32(machine::bda::kTickCount, 0x00FF1234);
  for (int i = 0; i < 2000; ++i) {
    const int16_t v = randomIn(p(), -3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LE(v, 4);
    EXPECT_EQ(randomIn(p(), 3, 3), 3);
  }
  // The whole 16-bit range: low + the seed (the 16-bit range count 10000h would be 0).
  const int16_t v = randomIn(p(), -32768, 32767);
  // The call stores the new seed before returning, so the expected value can be worked out from it
  // afterwards.
  EXPECT_EQ(v, int16_t(uint16_t(-32768 + p().randomSeed)));
  // A range beyond 32767 values, taken as unsigned.
  p().randomSeed = 0;
  memory().write32(machine::bda::kTickCount, 0x0000FFF0);
  // 65520 % 40001 is 25519, so the result is 5519. The count 40001 would be negative as an
  // int16_t.
  EXPECT_EQ(randomIn(p(), -20000, 20000), int16_t(-20000 + 0xFFF0 % 40001));
}

TEST_F(RandomTest, EveryProgramHasItsOwnSeed) {
  Process other(t.launch);
  memory().write32(machine::bda::kTickCount, 77);
  randomIn(p(), 0, 1000);
  // The second call is what makes the final comparison meaningful: it takes this seed from 77 to
  // 231 (77 doubled by the rotation, plus 77), while one call in each program would leave both at
  // 77.
  randomIn(p(), 0, 1000);
  EXPECT_EQ(other.randomSeed, 0);
  randomIn(other, 0, 1000);
  EXPECT_EQ(other.randomSeed, 77);
  EXPECT_NE(p().randomSeed, other.randomSeed);
}

}  // namespace
}  // namespace kit_test
