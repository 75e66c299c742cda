// Clipped copies: the clipping steps, the two modes and the block copy.
#include <cstring>
#include <random>
#include <vector>

#include "kit/image.h"
#include "kit/rows.h"
#include "kit/stamp.h"
#include "kit/surface.h"
#include "tests/kit/kit_fixture.h"

namespace kit_test {
namespace {

using namespace kit;

using CopyTest = KitTest;

// 15 x 15 stamps on the Screen (the figures' beads, which take a short way when wholly on
// the Screen) give what the same stamps give on a 200 x 320 Image, inside and at the edges.
TEST_F(CopyTest, StampsOnTheScreenAreTheSameAsOnAnImage) {
  std::mt19937 random(7);
  const FarPtr bead = image(15, 15);
  const FarPtr picture = image(200, 320, 0);
  kit::fillImage(p(), kScreen, 0);
  for (int i = 0; i < 3000; ++i) {
    uint8_t* px = pixelsOf(p(), bead);
    for (int k = 0; k < 225; ++k) px[k] = random() % 3 == 0 ? 0 : uint8_t(random());
    const auto row = int16_t(int(random() % 230) - 15), col = int16_t(int(random() % 350) - 15);
    copyImage(p(), bead, kScreen, row, col, transparent);
    copyImage(p(), bead, picture, row, col, transparent);
  }
  EXPECT_EQ(0, std::memcmp(pixelsOf(p(), kScreen), pixelsOf(p(), picture), 64000));
}

// Every bead stamp this CPU can run writes what the byte-by-byte one writes, and nothing else:
// random beads over a Screen of random bytes, up to its last row and column, with the bead
// placed at the very end of its buffer (a read past it would land outside).
TEST(BeadStamp, EveryVariantMatchesTheByteLoop) {
  struct Variant {
    const char* name;
    void (*stamp)(const uint8_t*, uint8_t*);
    bool available;
  };
  const Variant variants[] = {
#ifdef __SSE2__
      {"sse2", stampBeadSse2, true},
#endif
#ifdef VPC_HAVE_AVX512_STAMP
      {"avx512", stampBeadAvx512, avx512Stamps()},
#endif
  };
  std::mt19937 random(11);
  std::vector<uint8_t> bead(4 + 225);  // a header, then the pixels: nothing after them
  for (const Variant& v : variants) {
    if (!v.available) continue;
    SCOPED_TRACE(v.name);
    // The Screen has memory after it, which the 16-byte target read of the SSE2 stamp reaches.
    std::vector<uint8_t> expected(64000 + 16), actual(64000 + 16);
    for (uint8_t& b : expected) b = uint8_t(random());
    actual = expected;
    for (int i = 0; i < 2000; ++i) {
      for (size_t k = 4; k < bead.size(); ++k) bead[k] = random() % 3 == 0 ? 0 : uint8_t(random());
      const int row = i % 50 == 0 ? 185 : int(random() % 186);
      const int col = i % 70 == 0 ? 305 : int(random() % 306);
      stampBeadPortable(bead.data() + 4, expected.data() + row * 320 + col);
      v.stamp(bead.data() + 4, actual.data() + row * 320 + col);
    }
    EXPECT_EQ(expected, actual);
  }
}

// A dissolve row, the way this CPU runs it and the portable way, copies every fifth byte from
// the pass's column and leaves the others.
TEST(DissolveRow, CopiesEveryFifthByteFromItsColumn) {
  std::mt19937 random(5);
  std::vector<uint8_t> from(320), before(320);
  for (uint8_t& b : from) b = uint8_t(random());
  for (uint8_t& b : before) b = uint8_t(random());
  for (int firstCol = 0; firstCol < 5; ++firstCol) {
    std::vector<uint8_t> expected = before;
    for (int c = firstCol; c < 320; c += 5) expected[size_t(c)] = from[size_t(c)];
    const DissolveColumns columns(firstCol);
    std::vector<uint8_t> dispatched = before, portable = before;
    columns.copyRow(dispatched.data(), from.data());
    columns.copyRowPortable(portable.data(), from.data());
    EXPECT_EQ(expected, dispatched) << firstCol;
    EXPECT_EQ(expected, portable) << firstCol;
  }
}

TEST_F(CopyTest, SourceAboveTheTopShowsOnlyItsLastRows) {
  const FarPtr source = image(10, 10, 5);
  for (int16_t c = 0; c < 10; ++c) putPixel(p(), 6, source, 9, c);
  const FarPtr target = image(20, 20);
  copyImage(p(), source, target, -9, 0, opaque);
  EXPECT_EQ(count(target, 6), 10);
  EXPECT_EQ(count(target, 5), 0);
  EXPECT_EQ(art(target, 0, 0, 1, 11), (std::vector<std::string>{"6666666666."}));

  fillImage(p(), target, 0);
  copyImage(p(), source, target, -10, 0, opaque);
  EXPECT_EQ(count(target, 0), 400);
}

TEST_F(CopyTest, SourceWiderThanTheTargetOverhangsBothEdges) {
  // Source column c holds colour c + 1; the target is 3 rows of 8 columns.
  const FarPtr source = image(5, 20);
  for (int16_t r = 0; r < 5; ++r) {
    for (int16_t c = 0; c < 20; ++c) putPixel(p(), int16_t(c + 1), source, r, c);
  }
  const FarPtr target = image(3, 8);
  copyImage(p(), source, target, -1, -3, opaque);
  for (int16_t r = 0; r < 3; ++r) {
    for (int16_t c = 0; c < 8; ++c) EXPECT_EQ(getPixel(p(), target, r, c), c + 4) << r << "," << c;
  }
}

TEST_F(CopyTest, ClippingAtEveryEdge) {
  const struct {
    int16_t row, col;
    std::vector<std::string> expected;
  } cases[] = {
      {0, 0, {"12..", "34..", "...."}},           {-1, 0, {"34..", "....", "...."}},
      {2, 3, {"....", "....", "...1"}},           {1, -1, {"....", "2...", "4..."}},
      {3, 0, {"....", "....", "...."}},           {0, 4, {"....", "....", "...."}},
      {-2, 0, {"....", "....", "...."}},          {0, -2, {"....", "....", "...."}},
      {-32768, -32768, {"....", "....", "...."}}, {32767, 32767, {"....", "....", "...."}},
  };
  const FarPtr source = picture({"12", "34"});
  for (const auto& c : cases) {
    const FarPtr target = image(3, 4);
    copyImage(p(), source, target, c.row, c.col, opaque);
    EXPECT_EQ(art(target), c.expected) << c.row << "," << c.col;
  }
}

TEST_F(CopyTest, ModesDecideWhatIsWritten) {
  const FarPtr source = picture({"1..2", ".33."});
  const struct {
    int16_t mode;
    std::vector<std::string> expected;
  } cases[] = {
      {transparent, {"1992", "9339"}},
      {opaque, {"1..2", ".33."}},
      {2, {"9999", "9999"}},
      {-1, {"9999", "9999"}},
  };
  for (const auto& c : cases) {
    const FarPtr target = image(2, 4, 9);
    copyImage(p(), source, target, 0, 0, c.mode);
    EXPECT_EQ(art(target), c.expected) << c.mode;
  }
}

TEST_F(CopyTest, AllZeroSourceLeavesATransparentTargetAndClearsAnOpaqueOne) {
  const FarPtr source = image(15, 15, 0);
  fillImage(p(), kScreen, 8);
  copyImage(p(), source, kScreen, 100, 100, transparent);
  EXPECT_EQ(count(kScreen, 8), 64000);
  copyImage(p(), source, kScreen, 100, 100, opaque);
  EXPECT_EQ(count(kScreen, 0), 225);
  EXPECT_EQ(getPixel(p(), kScreen, 100, 100), 0);
  EXPECT_EQ(getPixel(p(), kScreen, 114, 114), 0);
  EXPECT_EQ(getPixel(p(), kScreen, 115, 114), 8);
}

TEST_F(CopyTest, TheScreenIsASourceAndATargetOf200By320) {
  fillImage(p(), kScreen, 0);
  putPixel(p(), 4, kScreen, 199, 319);
  const FarPtr corner = image(2, 2, 1);
  copyImage(p(), kScreen, corner, -198, -318, opaque);
  EXPECT_EQ(art(corner), (std::vector<std::string>{"..", ".4"}));
  copyImage(p(), corner, kScreen, 0, 0, opaque);
  EXPECT_EQ(art(kScreen, 0, 0, 2, 3), (std::vector<std::string>{"...", ".4."}));
}

TEST_F(CopyTest, PixelBlockUsesTheSizesItIsGiven) {
  // A 2 x 3 block held without header, placed on the Screen passed as a 200 x 320 block.
  const uint8_t sprite[] = {1, 0, 2, 0, 3, 0};
  const FarPtr block = platform::placeConstant(p(), sprite);
  fillImage(p(), kScreen, 9);
  copyPixelBlock(p(), block, 2, 3, kScreen, 200, 320, 198, 318, transparent);
  EXPECT_EQ(art(kScreen, 198, 317, 2, 3), (std::vector<std::string>{"919", "993"}));
  // Read as 3 x 2, the same bytes make another picture.
  copyPixelBlock(p(), block, 3, 2, kScreen, 200, 320, 0, 0, opaque);
  EXPECT_EQ(art(kScreen, 0, 0, 3, 3), (std::vector<std::string>{"1.9", "2.9", "3.9"}));
}

// A copy pixel by pixel, straight from the clipping rule, against which the row loops are held.
TEST_F(CopyTest, RowLoopsAgreeWithAPixelByPixelCopyForEveryWidth) {
  std::mt19937 random(7);
  const FarPtr target = image(24, 70);
  std::vector<uint8_t> expected(24 * 70);
  for (int trial = 0; trial < 400; ++trial) {
    const int16_t rows = int16_t(1 + random() % 6), cols = int16_t(1 + random() % 60);
    const uint16_t mark = p().allocationMark;
    const FarPtr source = image(rows, cols);
    for (int16_t r = 0; r < rows; ++r) {
      for (int16_t c = 0; c < cols; ++c)
        putPixel(p(), random() % 3 == 0 ? 0 : int16_t(random() % 256), source, r, c);
    }
    for (int i = 0; i < 24 * 70; ++i) expected[i] = uint8_t(random());
    memory().copyIn(target.plus(4), expected.data(), expected.size());
    const int16_t row = int16_t(int(random() % 34) - 8), col = int16_t(int(random() % 140) - 65);
    const int16_t mode = int16_t(random() % 2);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        const int tr = row + r, tc = col + c;
        const uint8_t v = getPixel(p(), source, int16_t(r), int16_t(c));
        if (tr < 0 || tr >= 24 || tc < 0 || tc >= 70 || (mode == transparent && v == 0)) continue;
        expected[tr * 70 + tc] = v;
      }
    }
    copyImage(p(), source, target, row, col, mode);
    ASSERT_EQ(0, std::memcmp(pixelsOf(p(), target), expected.data(), expected.size()))
        << "trial " << trial << ": " << rows << "x" << cols << " at " << row << "," << col
        << " mode " << mode;
    releaseImagesFrom(p(), FarPtr{mark, 0});
  }
}

// A view is the part of a surface it names, cut to the surface, with the surface's stride.
TEST(SurfaceView, CutsToTheSurfaceAndKeepsItsStride) {
  uint8_t pixels[6 * 10] = {};
  const Surface whole(pixels, 6, 10);
  struct Case {
    int32_t top, left, rows, cols;
    int32_t firstByte, viewRows, viewCols;
  };
  const Case cases[] = {
      {1, 2, 3, 4, 12, 3, 4},                                    // inside
      {-2, -3, 4, 5, 0, 2, 2},                                   // over the top left corner
      {4, 7, 9, 9, 47, 2, 3},                                    // over the bottom right corner
      {0, 0, 0x7FFF, 0x7FFF, 0, 6, 10}, {6, 0, 1, 1, -1, 0, 0},  // below it: empty
      {2, 3, -1, 4, -1, 0, 0},                                   // a negative size: empty
  };
  for (const Case& c : cases) {
    const Surface v = whole.view(c.top, c.left, c.rows, c.cols);
    SCOPED_TRACE(testing::Message() << c.top << "," << c.left << " " << c.rows << "x" << c.cols);
    EXPECT_EQ(v.rows, c.viewRows);
    EXPECT_EQ(v.cols, c.viewCols);
    EXPECT_EQ(v.stride, 10);
    if (c.firstByte >= 0) {
      EXPECT_EQ(v.pixels, pixels + c.firstByte);
    }
  }
  // A view of a view steps through the rows of the whole.
  const Surface inner = whole.view(1, 1, 4, 8).view(1, 2, 2, 3);
  EXPECT_EQ(inner.row(1), pixels + 3 * 10 + 3);
}

// Parts of a picture copied through views, in both modes, against a copy pixel by pixel that
// follows the rule: what lies outside the source or the target is left out.
TEST_F(CopyTest, CopiesOfViewsAgreeWithAPixelByPixelCopy) {
  std::mt19937 random(11);
  const FarPtr source = image(20, 30);
  const FarPtr target = image(24, 40);
  std::vector<uint8_t> expected(24 * 40);
  for (int trial = 0; trial < 400; ++trial) {
    uint8_t* src = pixelsOf(p(), source);
    for (int i = 0; i < 20 * 30; ++i) src[i] = random() % 3 == 0 ? 0 : uint8_t(random());
    for (int i = 0; i < 24 * 40; ++i) expected[i] = uint8_t(random());
    memory().copyIn(target.plus(4), expected.data(), expected.size());
    const int32_t top = int32_t(random() % 30) - 5, left = int32_t(random() % 40) - 5;
    const int32_t rows = int32_t(random() % 12), cols = int32_t(random() % 20);
    // The target is a view of rows 2..21, columns 3..36 of the Image.
    const int32_t row = int32_t(random() % 30) - 5, col = int32_t(random() % 44) - 5;
    const int16_t mode = int16_t(random() % 2);
    for (int32_t r = 0; r < rows; ++r) {
      for (int32_t c = 0; c < cols; ++c) {
        const int32_t sr = top + r, sc = left + c, tr = row + r, tc = col + c;
        if (sr < 0 || sr >= 20 || sc < 0 || sc >= 30 || tr < 0 || tr >= 20 || tc < 0 || tc >= 34)
          continue;
        const uint8_t v = src[sr * 30 + sc];
        if (mode == transparent && v == 0) continue;
        expected[size_t((tr + 2) * 40 + tc + 3)] = v;
      }
    }
    const int32_t cutRows = top < 0 ? -top : 0, cutCols = left < 0 ? -left : 0;
    copySurface(surfaceOf(p(), source).view(top, left, rows, cols),
                surfaceOf(p(), target).view(2, 3, 20, 34), row + cutRows, col + cutCols, mode);
    ASSERT_EQ(0, std::memcmp(pixelsOf(p(), target), expected.data(), expected.size()))
        << "trial " << trial << ": " << rows << "x" << cols << " from " << top << "," << left
        << " to " << row << "," << col << " mode " << mode;
  }
}

}  // namespace
}  // namespace kit_test
