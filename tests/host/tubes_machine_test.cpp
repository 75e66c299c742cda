// The machine vornatubes boots: the saver's animation in the foreground, drawn as the
// parameter characters say, the same again for the same seed.
#include <gtest/gtest.h>

#include <filesystem>

#include "still_frame.h"

namespace {
using test_tubes::StillFrame;

struct Picture {
  std::vector<uint8_t> pixels;
  size_t lit = 0;  // pixels that are not colour 0
};

Picture pictureAt(const std::array<char, 6>& parameters, uint32_t seed, double seconds) {
  host::tubes::TubesSetup setup;
  setup.parameters = parameters;
  setup.seed = seed;
  StillFrame still(test_tubes::countsAt(seconds));
  test_tubes::runTubesTo(setup, still);
  EXPECT_TRUE(still.tracker.showsGraphics());
  Picture p{still.tracker.frame().pixels, 0};
  for (uint8_t v : p.pixels) p.lit += v != 0;
  return p;
}

TEST(TubesMachine, DrawsAsTheParametersSayAndRepeatsForTheSameSeed) {
  // Cleared to black and one figure: little of the screen lit; cleared to the pattern: nearly
  // all of it.
  const Picture black = pictureAt({'6', ' ', ' ', '1', '0', '1'}, 7, 2.0);
  const Picture pattern = pictureAt({'6', ' ', ' ', '1', '1', '1'}, 7, 2.0);
  EXPECT_LT(black.lit, black.pixels.size() / 4);
  EXPECT_GT(pattern.lit, pattern.pixels.size() * 9 / 10);
  EXPECT_EQ(pictureAt({'6', ' ', ' ', '1', '0', '1'}, 7, 2.0).pixels, black.pixels);
  EXPECT_NE(pictureAt({'6', ' ', ' ', '1', '0', '1'}, 8, 2.0).pixels, black.pixels);
}

TEST(TubesMachine, KeepsItsDriveToItselfAndRemovesIt) {
  std::filesystem::path disk;
  {
    host::tubes::TubesMachine tubes({});
    disk = tubes.diskDirectory();
    EXPECT_TRUE(std::filesystem::exists(disk / "VORNA.EXE"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk),
                            std::filesystem::directory_iterator()),
              1);
  }
  EXPECT_FALSE(std::filesystem::exists(disk));
}

}  // namespace
