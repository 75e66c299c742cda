// Golden images: the package's screens as vornapc shows them, pixel for pixel, at fixed points
// of virtual time. A change to the drawing, the fonts, the palette or the timing shows up here
// as a picture to review (VPC_REWRITE_GOLDEN=1 rewrites them; see tests/support/golden.h).
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/headless_run.h"

namespace {

struct GoldenImageCase {
  const char* name;
  const char* command;
  const char* script;  // snaps NAME.png for every NAME in `snaps`
  std::vector<const char*> snaps;
};
void PrintTo(const GoldenImageCase& c, std::ostream* os) {
  *os << c.command;
}

const GoldenImageCase goldenImageCases[] = {
    // The notice after the three scenes, over the last of them.
    {"demo_notice",
     "A:\\DEMO",
     "idle\nexpect-mode 13\nsnap demo_notice.png\nkey Space\nidle\n",
     {"demo_notice"}},
    // The help text after the tubes, in text mode.
    {"vorna_help",
     "A:\\VORNA",
     "wait 4s\nexpect-mode 13\nkey Space\nidle\nexpect-mode 3\n"
     "snap vorna_help.png\n",
     {"vorna_help"}},
    // Frames of a slow demo scene (speed 0) and of the saver's tubes with fixed settings.
    {"demo_frames",
     "A:\\DEMO 50",
     "wait 1s\nsnap demo_50_1s.png\nwait 2s\nsnap demo_50_3s.png\nwait 4s\nsnap demo_50_7s.png\n"
     "key Space\nwait 1s\nkey Space\nidle\n",
     {"demo_50_1s", "demo_50_3s", "demo_50_7s"}},
    {"vorna_frames",
     "A:\\VORNA 0911101",
     "wait 2s\nsnap vorna_0911101_2s.png\nwait 6s\nsnap vorna_0911101_8s.png\nkey Space\nidle\n",
     {"vorna_0911101_2s", "vorna_0911101_8s"}},
};

class GoldenImage : public testing::TestWithParam<GoldenImageCase> {};

TEST_P(GoldenImage, IsAsRecorded) {
  const GoldenImageCase& c = GetParam();
  test::TempDir dir;
  dir.write("golden.vpc", std::string(c.script) + "quit\n");
  ASSERT_EQ(test::runHeadless(dir, (dir / "golden.vpc").string(), c.command), 0);
  for (const char* snap : c.snaps) {
    SCOPED_TRACE(snap);
    test::expectGolden(dir / (std::string(snap) + ".png"), std::string("images/") + snap + ".png");
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, GoldenImage, testing::ValuesIn(goldenImageCases),
                         [](const testing::TestParamInfo<GoldenImageCase>& info) {
                           return std::string(info.param.name);
                         });

// A picture that differs from its golden one fails, says where, and leaves the actual picture
// and a diff picture with the differing pixels marked in red. (A fixture given as an absolute
// path keeps the test's files out of tests/fixtures/ and its failure files beside it.)
TEST(GoldenHelper, AMismatchFailsAndLeavesADiffPicture) {
  if (test::rewritingGolden()) GTEST_SKIP() << "rewriting golden files";
  test::TempDir dir;
  host::RgbImage picture{16, 10, std::vector<uint8_t>(16 * 10 * 3, 200)};
  const std::string golden = (dir / "golden.png").string();
  host::writePng(golden, picture);
  host::writePng(dir / "same.png", picture);
  test::expectGolden(dir / "same.png", golden);
  EXPECT_FALSE(std::filesystem::exists(dir / "golden.diff.png"));

  for (int x = 4; x < 7; ++x) picture.rgb[size_t(7 * 16 + x) * 3 + 1] = 0;
  host::writePng(dir / "changed.png", picture);
  EXPECT_NONFATAL_FAILURE(test::expectGolden(dir / "changed.png", golden),
                          "3 pixels differ, within rows 7-7, columns 4-6");
  const auto diff = host::decodePng(test::readFileBytes(dir / "golden.diff.png"));
  ASSERT_TRUE(diff);
  const auto pixel = [&](int row, int col) { return &diff->rgb[size_t(row * 16 + col) * 3]; };
  EXPECT_EQ(pixel(7, 5)[0], 255);  // marked red over the dimmed expected pixel
  EXPECT_EQ(pixel(7, 5)[1], 200 / 4);
  EXPECT_EQ(pixel(8, 5)[0], 200 / 4);  // the same elsewhere: dimmed only
  EXPECT_EQ(test::readFileBytes(dir / "golden.actual.png"),
            test::readFileBytes(dir / "changed.png"));

  host::writePng(dir / "smaller.png", host::RgbImage{8, 10, std::vector<uint8_t>(8 * 10 * 3)});
  EXPECT_NONFATAL_FAILURE(test::expectGolden(dir / "smaller.png", golden),
                          "8 x 10 instead of 16 x 10");
}

// A golden file of bytes, gzipped by its name: equal bytes pass, a changed byte fails naming
// its place and leaves the actual bytes beside the fixture.
TEST(GoldenHelper, BytesCompareExactlyThroughGzip) {
  if (test::rewritingGolden()) GTEST_SKIP() << "rewriting golden files";
  test::TempDir dir;
  const std::string golden = (dir / "state.dump.gz").string();
  const std::string bytes(1000, 'a');
  test::writeGolden(golden, bytes);
  EXPECT_EQ(test::readGolden(golden), bytes);
  const auto describe = [](size_t at) { return "byte " + std::to_string(at); };
  test::expectGoldenBytes(bytes, golden, describe);
  std::string changed = bytes;
  changed[700] = 'b';
  EXPECT_NONFATAL_FAILURE(test::expectGoldenBytes(changed, golden, describe),
                          "1000 bytes for 1000, 1 differ, the first at byte 700");
  EXPECT_EQ(test::readGolden(dir / "state.actual.dump"), changed);
  EXPECT_NONFATAL_FAILURE(test::expectGoldenBytes(bytes.substr(0, 10), golden, describe),
                          "10 bytes for 1000, 0 differ, the first at byte 10");
}

}  // namespace
