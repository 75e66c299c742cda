// --record in a whole headless run of the demo: the GIF holds the animation with the DAC as
// its palette, in true time, and the frame shown at the moment of a snap is that snap (taken
// once the demo's notice stands still, waiting for a key).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "gif_reader.h"
#include "host/command/cli.h"
#include "host/png.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(GifRecording, HeadlessDemoRunRecordsItsFramesInTrueTime) {
  test::TempDir c, work;
  const std::string gifFile = (work / "tubes.gif").string();
  work.write("s.vpc", "wait 3s\nkey Space\nidle\nsnap " + (work / "snap.png").string() + "\ndump " +
                          (work / "dump.bin").string() + "\nwait 1s\nquit\n");
  std::ostringstream out, err;
  const int status = host::vornapcMain(
      {"--frontend", "headless", "--clock", "virtual", "--script", (work / "s.vpc").string(),
       "--drive", "C=" + c.path().string(), "--run", "A:\\DEMO", "--record", gifFile},
      out, err);
  ASSERT_EQ(status, 0) << err.str();

  const test_gif::ReadGif gif = test_gif::readGif(gifFile);
  ASSERT_TRUE(gif.ok);
  EXPECT_EQ(gif.width, 320);
  EXPECT_EQ(gif.height, 200);
  // Four seconds of animation at most 50 frames a second, and each frame a change of the
  // picture or of its colours.
  EXPECT_GE(gif.frames.size(), 20u);
  EXPECT_LE(gif.frames.size(), 200u);
  for (size_t i = 1; i < gif.frames.size(); ++i) {
    EXPECT_TRUE(gif.frames[i].indices != gif.frames[i - 1].indices ||
                gif.frames[i].colours != gif.frames[i - 1].colours)
        << "frame " << i;
  }
  // The graphics screen was shown from the demo's start to the quit: more than the four
  // seconds waited (the notice takes its time to open), less the boot.
  EXPECT_GE(gif.totalCs(), 390);
  EXPECT_LE(gif.totalCs(), 1000);

  // The snap equals the frame being shown at its moment.
  const std::string png = work.read("snap.png");
  const auto snap = host::decodePng(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
  ASSERT_TRUE(snap);
  size_t match = gif.frames.size();
  for (size_t i = 0; i < gif.frames.size(); ++i) {
    if (gif.frames[i].rgb == snap->rgb) match = i;
  }
  ASSERT_LT(match, gif.frames.size()) << "no frame shows the snap";
  int shownFrom = 0;
  for (size_t i = 0; i < match; ++i) shownFrom += gif.frames[i].delayCs;
  const int shownUntil = shownFrom + gif.frames[match].delayCs;
  const int snapCs = gif.totalCs() - 100;  // the snap came one second before the end
  EXPECT_LE(shownFrom, snapCs + 2);
  EXPECT_GE(shownUntil, snapCs - 2);
  // Its palette is the DAC at that moment, 6 bits made 8.
  const std::string dump = work.read("dump.bin");
  ASSERT_EQ(dump.size(), 68780u);
  const auto* dac = reinterpret_cast<const uint8_t*>(dump.data()) + 8 + 4 + 64000;
  for (int i = 0; i < 768; ++i) {
    const uint8_t v = dac[i];
    ASSERT_EQ(gif.frames[match].colours[size_t(i)], uint8_t(v << 2 | v >> 4)) << "component " << i;
  }
}

// A scene's clear dissolves the screen into the pattern in 25 passes that take machine time,
// so a recording shows the picture half dissolved: black grains (the screen before) among the
// pattern's, which has no colour 0.
TEST(GifRecording, ShowsTheDissolveOfASceneClearPassByPass) {
  test::TempDir c, work;
  const std::string gifFile = (work / "clear.gif").string();
  work.write("s.vpc", "wait 2s\nquit\n");
  std::ostringstream out, err;
  const int status = host::vornapcMain(
      {"--frontend", "headless", "--clock", "virtual", "--script", (work / "s.vpc").string(),
       "--drive", "C=" + c.path().string(), "--run", "A:\\DEMO 09   11", "--record", gifFile},
      out, err);
  ASSERT_EQ(status, 0) << err.str();
  const test_gif::ReadGif gif = test_gif::readGif(gifFile);
  ASSERT_TRUE(gif.ok);
  int halfDissolved = 0;
  for (const test_gif::ShownFrame& frame : gif.frames) {
    const auto black = std::count(frame.indices.begin(), frame.indices.end(), 0);
    halfDissolved += black > 5000 && black < 55000;
  }
  EXPECT_GE(halfDissolved, 5) << "of " << gif.frames.size() << " frames";
}

// A long wait with the tubes showing under the virtual clock: the recording stops at its limit,
// whole, says so, and the run goes on to its end.
TEST(GifRecording, ALongRunStopsItsRecordingAtTheLimit) {
  test::TempDir c, work;
  const std::string gifFile = (work / "tubes.gif").string();
  work.write("s.vpc", "wait 120s\ntext " + (work / "t.txt").string() + "\nquit\n");
  std::ostringstream out, err;
  ::testing::internal::CaptureStderr();  // where the recording speaks
  const int status =
      host::vornapcMain({"--frontend", "headless", "--clock", "virtual", "--script",
                         (work / "s.vpc").string(), "--drive", "C=" + c.path().string(), "--run",
                         "A:\\VORNA 0", "--record", gifFile, "--record-limit", "1"},
                        out, err);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0) << err.str();
  EXPECT_NE(said.find("vornapc: --record: " + gifFile + " stops at its limit of 1 MB, after "),
            std::string::npos)
      << said;
  EXPECT_LE(std::filesystem::file_size(gifFile), 1u << 20);
  const test_gif::ReadGif gif = test_gif::readGif(gifFile);
  ASSERT_TRUE(gif.ok);
  EXPECT_GT(gif.totalCs(), 500) << "it records until near the limit";
  EXPECT_LT(gif.totalCs(), 12000);
  EXPECT_TRUE(std::filesystem::exists(work / "t.txt")) << "the script ran to its end";
}

}  // namespace
