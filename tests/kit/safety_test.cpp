// Drawing never writes outside its target: random calls with arguments from the whole 16-bit
// range on small Images lying between guard bytes, and on the Screen.
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "kit/lines.h"
#include "tests/kit/kit_fixture.h"

namespace kit_test {
namespace {

using namespace kit;

struct Picture {
  FarPtr ref;
  int16_t rows, cols;
  uint32_t pixelsStart() const { return ref.linear() + (isScreen(ref) ? 0 : 4); }
  uint32_t pixelsEnd() const { return pixelsStart() + uint32_t(rows) * uint32_t(cols); }
};

class SafetyTest : public KitTest {
 protected:
  // Drawing costs no machine time here, so that no tick writes memory during the checks.
  SafetyTest() : KitTest(freeWork()), random(20240601) {}
  static machine::MachineConfig freeWork() {
    machine::MachineConfig config = test::virtualClock();
    config.pcSpeed = 0;
    return config;
  }
  static constexpr uint32_t kNoiseStart = 0x40000;
  static FarPtr farOf(uint32_t linear) { return {uint16_t(linear >> 4), uint16_t(linear & 15)}; }

  // Images at paragraphs of their own with at least 256 guard bytes around each; every byte
  // of memory gets a random value first, so a stray write of any colour shows.
  void layOut() {
    for (uint32_t a = kNoiseStart; a < 0x100000; ++a) *memory().at(a) = uint8_t(random());
    const std::array<std::pair<int16_t, int16_t>, 9> sizes = {
        {{1, 1}, {7, 13}, {16, 33}, {3, 200}, {40, 17}, {2, 1}, {60, 2}, {0, 5}, {4, 0}}};
    uint16_t segment = 0x5000;
    for (auto [rows, cols] : sizes) {
      const FarPtr ref{segment, 0};
      memory().write16(ref, uint16_t(rows));
      memory().write16(ref.plus(2), uint16_t(cols));
      pictures.push_back({ref, rows, cols});
      segment = uint16_t(segment + (rows * cols + 4 + 15) / 16 + 16);
    }
    pictures.push_back({kScreen, kScreenRows, kScreenCols});
  }

  // Coordinates and sizes: the whole range, the ends of the range, near the target (twice as
  // often, where the clipping decides), moderate.
  int16_t coordinate(int16_t extent) {
    switch (random() % 5) {
      case 0:
        return int16_t(uint16_t(random()));
      case 1: {
        const int16_t specials[] = {
            -32768, -32767, -1, 0, 1, int16_t(extent - 1), extent, int16_t(extent + 1),
            32766,  32767};
        return specials[random() % std::size(specials)];
      }
      case 2:
      case 3:
        return int16_t(int(random() % (4 * extent + 5)) - 2 * extent - 2);
      default:
        return int16_t(int(random() % 801) - 400);
    }
  }
  int16_t colour() { return int16_t(uint16_t(random())); }

  static constexpr int kOperations = 7;

  // One random drawing call into target, sources being any picture; returns which operation.
  int drawInto(const Picture& target) {
    const Picture& source = pictures[random() % pictures.size()];
    const int16_t H = target.rows, W = target.cols;
    const int operation = int(random() % kOperations);
    switch (operation) {
      case 0: {
        const int16_t modes[] = {transparent, opaque, 2, -1};
        copyImage(p(), source.ref, target.ref, coordinate(H), coordinate(W), modes[random() % 4]);
        break;
      }
      case 1: {
        // Source sizes anywhere in the range: only reading depends on them.
        const int16_t rows = random() % 2 ? source.rows : coordinate(source.rows);
        const int16_t cols = random() % 2 ? source.cols : coordinate(source.cols);
        copyPixelBlock(p(), farOf(source.pixelsStart()), rows, cols, farOf(target.pixelsStart()), H,
                       W, coordinate(H), coordinate(W), int16_t(random() % 3));
        break;
      }
      case 2:
        drawLine(p(), colour(), coordinate(H), coordinate(W), coordinate(H), coordinate(W),
                 target.ref);
        break;
      case 3:
        fillTrapezoid(p(), colour(), coordinate(H), coordinate(W), coordinate(W), coordinate(H),
                      coordinate(W), coordinate(W), target.ref);
        break;
      case 4:
        fillRect(p(), colour(), coordinate(H), coordinate(W), target.ref, coordinate(H),
                 coordinate(W));
        break;
      case 5:
        putPixel(p(), colour(), target.ref, coordinate(H), coordinate(W));
        break;
      default:
        if (!isScreen(target.ref) && !isScreen(source.ref)) shadeImage(p(), target.ref, source.ref);
        break;
    }
    return operation;
  }

  std::mt19937 random;
  std::vector<Picture> pictures;
};

TEST_F(SafetyTest, RandomDrawingChangesNothingOutsideItsTarget) {
  layOut();
  std::vector<uint8_t> expected(memory().at(0u), memory().at(0u) + 0x100000);
  constexpr int kCalls = 300000, kCallsPerTarget = 500;
  int changed[kOperations] = {};
  std::vector<uint8_t> before;
  for (int done = 0; done < kCalls; done += kCallsPerTarget) {
    // One target for a run of calls; then every byte but its pixels must be as it was.
    const Picture& target = pictures[random() % pictures.size()];
    const bool small = !isScreen(target.ref);
    for (int i = 0; i < kCallsPerTarget; ++i) {
      const uint8_t* pixels = memory().at(target.pixelsStart());
      if (small) before.assign(pixels, pixels + (target.pixelsEnd() - target.pixelsStart()));
      const int operation = drawInto(target);
      if (small) changed[operation] += std::memcmp(before.data(), pixels, before.size()) != 0;
      // The 256 bytes on either side of the target's pixels (the header among them).
      const uint32_t below = target.pixelsStart() - 256, above = target.pixelsEnd();
      ASSERT_EQ(0, std::memcmp(memory().at(below), expected.data() + below, 256))
          << "before the target, call " << done + i;
      ASSERT_EQ(0, std::memcmp(memory().at(above), expected.data() + above, 256))
          << "after the target, call " << done + i;
    }
    const uint8_t* now = memory().at(0u);
    for (uint32_t a = 0; a < 0x100000; a += 4096) {
      const uint32_t end = a + 4096;
      if (std::memcmp(now + a, expected.data() + a, 4096) == 0) continue;
      for (uint32_t b = a; b < end; ++b) {
        const bool inTarget = b >= target.pixelsStart() && b < target.pixelsEnd();
        ASSERT_TRUE(inTarget || now[b] == expected[b])
            << "byte " << b << " after calls up to " << done;
      }
    }
    std::memcpy(expected.data() + target.pixelsStart(), now + target.pixelsStart(),
                target.pixelsEnd() - target.pixelsStart());
  }
  // The calls did draw: every operation changed its small target many times.
  for (int operation = 0; operation < kOperations; ++operation) {
    EXPECT_GT(changed[operation], 200) << "operation " << operation << ": " << changed[operation];
  }
}

}  // namespace
}  // namespace kit_test
