// Images and the Screen: the allocator, fills, single pixels and recolouring.
#include "kit/image.h"

#include <string>

#include "platform/services.h"
#include "tests/kit/kit_fixture.h"

namespace kit_test {
namespace {

using namespace kit;

// The expected paragraphs cover a 4-byte header plus one byte a pixel, rounded up to 16 bytes: 3 x
// 4 gives 16 bytes and one paragraph, 1 x 13 gives 17 bytes and two.
struct AllocCase {
  int16_t rows, cols;
  uint16_t paragraphs;
};

class AllocImage : public KitTest, public ::testing::WithParamInterface<AllocCase> {};

TEST_P(AllocImage, TakesWholeParagraphsAndWritesTheHeader) {
  const AllocCase c = GetParam();
  // Read before the call, because allocImage moves the mark on; the old mark becomes the segment
  // of the new reference.
  const uint16_t mark = p().allocationMark;
  const FarPtr ref = allocImage(p(), c.rows, c.cols);
  EXPECT_EQ(ref, (FarPtr{mark, 0}));
  EXPECT_EQ(p().allocationMark, mark + c.paragraphs);
  EXPECT_EQ(imageRows(p(), ref), uint16_t(c.rows));
  EXPECT_EQ(imageCols(p(), ref), uint16_t(c.cols));
}

// The last case needs 2 x 32765 + 4 = 65534 bytes, which still just fits in 16 bits.
INSTANTIATE_TEST_SUITE_P(Paragraphs, AllocImage,
                         ::testing::Values(AllocCase{1, 1, 1}, AllocCase{2, 6, 1},
                                           AllocCase{3, 4, 1}, AllocCase{1, 13, 2},
                                           AllocCase{15, 15, 15}, AllocCase{200, 320, 4001},
                                           AllocCase{2, 32765, 4096}));

TEST_F(KitTest, AllocationLeavesPixelsAsTheyWereAndReleaseGoesBackToTheFirstImage) {
  const uint16_t start = p().allocationMark;
  // Offset 4 is where the first pixel will lie, behind the two 16-bit header fields, so the
  // planted byte survives only if allocImage leaves the pixels uncleared.
  memory().write8({start, 4}, 0x5A);
  const FarPtr first = allocImage(p(), 3, 3);
  EXPECT_EQ(getPixel(p(), first, 0, 0), 0x5A);
  allocImage(p(), 10, 10);
  // Releasing from the first image also gives up the 10 x 10 one allocated after it, since the
  // mark goes back to the first one's segment.
  releaseImagesFrom(p(), first);
  EXPECT_EQ(p().allocationMark, start);
  EXPECT_EQ(allocImage(p(), 1, 1), first);
}

// Allocations that must stop the program with the out-of-memory message.
class AllocationStop : public KitTest {
 protected:
  // Reads text row 0 while the stop waits for its key, then presses one.
  struct MessageReader : machine::HostLink {
    std::string line;
    void onDeadline(machine::Machine&) override {}
    void onKeyWait(machine::Machine& m) override {
      line.clear();
      // The message is 18 characters long, and each text cell takes two bytes with the character
      // in the first, hence the offset 2 * c.
      for (uint16_t c = 0; c < 18; ++c)
        line.push_back(char(m.memory().read8({0xB800, uint16_t(2 * c)})));
      m.keyboard().pressAndRelease(0x1C);
    }
    void sleepUntil(machine::Machine&, uint64_t) override {}
  };

  // Runs f, which must end the program, and returns the message it showed before the key.
  template <typename F>
  std::string stopMessage(F&& f) {
    // The saved vector is set to the one now installed, so putting it back leaves interrupt 9 as
    // it was.
    p().savedKeyboardVector = platform::getVector(p(), 0x09);
    MessageReader reader;
    t.m.setHost(&reader);
    bool stopped = false;
    try {
      f();
    } catch (const machine::ProgramExit&) {
      stopped = true;
    }
    // The reader is a local, so the fixture's own host must be back in place before this function
    // returns.
    t.m.setHost(&t.keys);
    EXPECT_TRUE(stopped);
    return reader.line;
  }
};

TEST_F(AllocationStop, AllocationMayEndExactlyAtVideoMemoryButNotBeyond) {
  // The picture takes 4001 paragraphs, so the block ends exactly where the Screen's segment
  // begins.
  p().allocationMark = 0xA000 - 4001;
  allocImage(p(), 200, 320);
  EXPECT_EQ(p().allocationMark, 0xA000);

  // One paragraph higher, the same block would end at 0xA001. The refused request must leave the
  // mark where it was.
  p().allocationMark = 0xA000 - 4000;
  EXPECT_EQ(stopMessage([&] { allocImage(p(), 200, 320); }), "Not enough memory.");
  EXPECT_EQ(p().allocationMark, 0xA000 - 4000);
}

TEST_F(AllocationStop, AllocationWhoseSizeWouldWrapStopsInsteadOfHandingOutATinyBlock) {
  // 256 x 256 + 4 is 4 in 16 bits: one paragraph for a 64 KiB picture.
  const uint16_t mark = p().allocationMark;
  EXPECT_EQ(stopMessage([&] { allocImage(p(), 256, 256); }), "Not enough memory.");
  EXPECT_EQ(p().allocationMark, mark);
}

TEST_F(AllocationStop, AllocationWithANegativeSizeStops) {
  // -1 x 8 + 4 is -4, which would pass for 65532 bytes if taken as unsigned 16 bits.
  EXPECT_EQ(stopMessage([&] { allocImage(p(), -1, 8); }), "Not enough memory.");
}

TEST_F(KitTest, FillImageCoversThePixelsOnlyAndAllOfTheScreen) {
  const FarPtr ref = image(3, 5);
  memory().write8(ref.plus(4 + 15), 0x77);  // the byte after the pixels
  // Only the low byte of the colour, 0x34, reaches the pixels.
  fillImage(p(), ref, 0x1234);
  EXPECT_EQ(count(ref, 0x34), 15);
  EXPECT_EQ(imageRows(p(), ref), 3);
  EXPECT_EQ(imageCols(p(), ref), 5);
  EXPECT_EQ(memory().read8(ref.plus(4 + 15)), 0x77);

  // The Screen has no header in memory: its 200 x 320 pixels start at offset 0, so offset 64000 is
  // the first byte past them.
  memory().write8({0xA000, 64000}, 0x77);
  fillImage(p(), kScreen, 9);
  EXPECT_EQ(count(kScreen, 9), 64000);
  EXPECT_EQ(memory().read8({0xA000, 64000}), 0x77);
}

TEST_F(KitTest, PixelsOutsideTheTargetReadAsZeroAndAreNotWritten) {
  fillImage(p(), kScreen, 7);
  // Row and column need separate checks: (0, 320) would otherwise be offset 320, the first pixel
  // of row 1.
  const struct {
    int16_t row, col;
  } outside[] = {{-1, 0}, {200, 0}, {0, 320}, {0, -1}, {-32768, 5}, {5, 32767}};
  for (const auto& at : outside) {
    EXPECT_EQ(getPixel(p(), kScreen, at.row, at.col), 0) << at.row << "," << at.col;
    putPixel(p(), 3, kScreen, at.row, at.col);
  }
  EXPECT_EQ(count(kScreen, 7), 64000);

  putPixel(p(), 0x0105, kScreen, 199, 319);  // the low byte of the colour
  EXPECT_EQ(getPixel(p(), kScreen, 199, 319), 5);
  EXPECT_EQ(memory().read8({0xA000, 199 * 320 + 319}), 5);

  const FarPtr ref = image(2, 3, 1);
  putPixel(p(), 9, ref, 1, 2);
  EXPECT_EQ(memory().read8(ref.plus(4 + 5)), 9);
  // Row 2 would land just past the six pixels, while column 3 of row 0 would hit pixel (1, 0) and
  // raise the count to 2.
  putPixel(p(), 9, ref, 2, 0);
  putPixel(p(), 9, ref, 0, 3);
  EXPECT_EQ(count(ref, 9), 1);
}

TEST_F(KitTest, RecolourMapsSlotsZeroToFifteenIncludingTheBackground) {
  const FarPtr ref = picture({"..1f", "g2.z"});
  uint8_t slots[16];
  for (int i = 0; i < 16; ++i) slots[i] = uint8_t(100 + i);
  // Breaks the 100 + i pattern, so background pixels must take their colour from slot 0 and become
  // 106.
  slots[0] = 106;
  recolourImage(p(), ref, slots);
  // The art holds 0, 0, 1, 15, 16, 2, 0, 35. Values 16 and 35 have no slot and stay as they are.
  const uint8_t expected[] = {106, 106, 101, 115, 16, 102, 106, 35};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(getPixel(p(), ref, int16_t(i / 4), int16_t(i % 4)), expected[i]) << i;
  }
}

TEST_F(KitTest, RecolourTreatsTheScreenAsAWholeImage) {
  fillImage(p(), kScreen, 3);
  putPixel(p(), 200, kScreen, 100, 100);
  uint8_t slots[16] = {};
  // Colour 3 is the only one with a non-zero slot; the pixel of 200 lies above the slots and keeps
  // its value, leaving 63999 pixels of 42.
  slots[3] = 42;
  recolourImage(p(), kScreen, slots);
  EXPECT_EQ(count(kScreen, 42), 63999);
  EXPECT_EQ(getPixel(p(), kScreen, 100, 100), 200);
}

}  // namespace
}  // namespace kit_test
