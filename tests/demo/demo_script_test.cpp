// DEMO typed at the vornapc prompt, driven by headless scripts under the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "data/frame_tile.h"
#include "data/logo.h"
#include "tests/support/headless_run.h"

namespace {

const std::string scripts = std::string(VPC_SOURCE_DIR) + "/tests/demo/scripts/";
constexpr size_t kScreenAt = 12;  // the Screen's 64,000 bytes in a dump

int runVornapc(const test::TempDir& dir, const std::string& script, const std::string& command) {
  return test::runHeadless(dir, scripts + script, command);
}

struct Dump {
  explicit Dump(std::string bytes) : bytes(std::move(bytes)) {}
  uint8_t mode() const { return uint8_t(bytes.at(8)); }
  uint8_t at(int row, int col) const {
    return uint8_t(bytes.at(kScreenAt + size_t(row * 320 + col)));
  }
  std::string bytes;
};

uint8_t tile(int r, int c) {
  return data::frameTile[size_t(4 + r * 12 + c)];
}

// The 3-pixel frame of a 30 x 140 notice panel at (row, 90) is exactly the tile's pieces.
void expectNoticePanel(const Dump& d, int row) {
  for (int c = 3; c < 137; ++c) {
    for (int r = 0; r < 3; ++r) {
      ASSERT_EQ(d.at(row + r, 90 + c), tile(6 + r + 3, c % 6)) << "top " << r << "," << c;
      ASSERT_EQ(d.at(row + 27 + r, 90 + c), tile(6 + r, c % 6)) << "bottom " << r << "," << c;
    }
  }
  for (int r = 3; r < 27; ++r) {
    for (int c = 0; c < 3; ++c) {
      ASSERT_EQ(d.at(row + r, 90 + c), tile(r % 6, 9 + c)) << "left " << r << "," << c;
      ASSERT_EQ(d.at(row + r, 90 + 137 + c), tile(r % 6, 6 + c)) << "right " << r << "," << c;
    }
  }
  EXPECT_EQ(d.at(row, 90), tile(3, 3));
}

// Notice text is drawn in these colours (the text slot table's).
int textPixels(const Dump& d, int row) {
  int n = 0;
  for (int r = row; r < row + 8; ++r) {
    for (int c = 93; c < 227; ++c) {
      const uint8_t v = d.at(r, c);
      n += v == 223 || v == 222 || v == 30 || v == 29 || v == 28;
    }
  }
  return n;
}

TEST(DemoScript, ThreeScenesThenTheNoticeUntilAKey) {
  test::TempDir dir;
  ASSERT_EQ(runVornapc(dir, "demo_notice.vpc", "A:\\DEMO"), 0);
  const Dump d(dir.read("notice.dump"));
  ASSERT_EQ(d.bytes.size(), 68780u);
  EXPECT_EQ(d.mode(), 0x13);
  for (int row : {3, 83, 163}) expectNoticePanel(d, row);
  for (int row : {10, 20, 90, 100, 175}) EXPECT_GT(textPixels(d, row), 40) << row;
  EXPECT_GT(std::filesystem::file_size(dir / "notice.png"), 1000u);
  // Back at the prompt, in text mode.
  std::istringstream text(dir.read("prompt.txt"));
  std::string line, last;
  while (std::getline(text, line)) {
    if (!line.empty()) last = line;
  }
  EXPECT_EQ(last.substr(last.size() - 1), ">") << last;
}

TEST(DemoScript, AKeyDuringTheAnimationCutsItShort) {
  test::TempDir dir;
  ASSERT_EQ(runVornapc(dir, "demo_key_cuts.vpc", "A:\\DEMO 50"), 0);
  const Dump running(dir.read("running.dump"));
  const Dump cut(dir.read("cut.dump"));
  EXPECT_NE(running.at(3, 90), tile(3, 3));  // no notice while the first scene runs
  for (int row : {3, 83, 163}) expectNoticePanel(cut, row);
}

TEST(DemoScript, OneLargeFigurePerSceneOnAFreshlyBlackenedScreen) {
  test::TempDir dir;
  ASSERT_EQ(runVornapc(dir, "demo_one_figure.vpc", "A:\\DEMO 5911101"), 0);
  const Dump d(dir.read("last.dump"));
  EXPECT_EQ(d.mode(), 0x13);
  expectNoticePanel(d, 163);
  // Left and right of the panels only the last figure is on black: the logo was cleared away.
  int black = 0, all = 0;
  for (int r = 0; r < 200; ++r) {
    for (int c = 0; c < 320; ++c) {
      if (c >= 90 && c < 236) continue;
      black += d.at(r, c) == 0;
      ++all;
    }
  }
  EXPECT_GT(black, all / 3);
  EXPECT_LT(black, all);
  int logoKept = 0;
  for (int r = 0; r < 20; ++r) {
    for (int c = 0; c < 30; ++c)
      logoKept += d.at(90 + r, 145 + c) == data::logoImage[size_t(4 + r * 30 + c)];
  }
  EXPECT_LT(logoKept, 600);
}

}  // namespace
