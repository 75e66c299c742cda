// The GIF recording: changed frames only, as rectangles, with the DAC as the palette and the
// time each picture was shown.
#include "host/gif/gif_recorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "gif_reader.h"
#include "host/render/palette.h"
#include "machine/machine.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using host::gif::GifRecorder;

// PIT ticks per retrace, rounded down, so captures stepped by this drift a few ticks early against
// true frame times. The centisecond tolerances below absorb that.
constexpr uint64_t kFrame = machine::kPitHz / machine::kRetraceHz;
// Converts to PIT ticks, the unit of the times given to capture and finish.
uint64_t seconds(double s) {
  return uint64_t(s * double(machine::kPitHz));
}

class GifRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = dir / "recording.gif";
    m.memory().write8(machine::bda::kVideoMode, 0x13);
    for (int i = 0; i < 256; ++i)
      m.vga().setDacEntry(uint8_t(i), uint8_t(i % 64), uint8_t(63 - i % 64), uint8_t(i / 4));
  }
  uint8_t* screen() { return m.memory().at(machine::addr::kScreen); }
  std::vector<uint8_t> screenRgb() {
    const host::render::RgbPalette p = host::render::rgbPalette(m.vga().dac());
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 64000; ++i) {
      rgb.push_back(host::render::redOf(p[screen()[i]]));
      rgb.push_back(host::render::greenOf(p[screen()[i]]));
      rgb.push_back(host::render::blueOf(p[screen()[i]]));
    }
    return rgb;
  }

  test::TempDir dir;
  fs::path file;
  machine::Machine m;
};

TEST_F(GifRecorderTest, WritesChangedFramesAsRectanglesWithTheirTimes) {
  std::vector<std::vector<uint8_t>> expected;
  {
    GifRecorder recorder(file);
    // Half a second (35 frames at 70 Hz) each: A, then B (a small square changed), then C.
    uint64_t t = 0;
    // t runs on from one call to the next, and the 35 identical captures must end up as one frame.
    auto showHalfASecond = [&] {
      for (int i = 0; i < 35; ++i, t += kFrame) recorder.capture(m, t);
    };
    std::fill(screen(), screen() + 64000, uint8_t(5));
    expected.push_back(screenRgb());
    showHalfASecond();
    for (int y = 50; y < 60; ++y)
      std::fill(screen() + y * 320 + 100, screen() + y * 320 + 120, uint8_t(9));
    expected.push_back(screenRgb());
    showHalfASecond();
    // The bottom right pixel, offset 63999: the smallest change, at the far edge of the picture.
    screen()[199 * 320 + 319] = 200;
    expected.push_back(screenRgb());
    showHalfASecond();
    // No later change ends the last picture, so its 50 cs can come only from this end time.
    recorder.finish(t);
    EXPECT_EQ(recorder.framesWritten(), 3u);
  }
  const test_gif::ReadGif gif = test_gif::readGif(file.string());
  ASSERT_TRUE(gif.ok);
  EXPECT_EQ(gif.width, 320);
  EXPECT_EQ(gif.height, 200);
  ASSERT_EQ(gif.frames.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // The reader lays each rectangle over the earlier frames, so a misplaced or undersized one
    // fails here.
    EXPECT_EQ(gif.frames[i].rgb, expected[i]) << "frame " << i;
    EXPECT_NEAR(gif.frames[i].delayCs, 50, 1) << "frame " << i;
  }
  EXPECT_NEAR(gif.totalCs(), 150, 1);
  EXPECT_EQ(gif.frames[1].left, 100);
  EXPECT_EQ(gif.frames[1].top, 50);
  EXPECT_EQ(gif.frames[1].width, 20);
  EXPECT_EQ(gif.frames[1].height, 10);
  EXPECT_EQ(gif.frames[2].width, 1);
  // The palette is the DAC, 6 bits made 8.
  for (int i = 0; i < 256; ++i) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(gif.globalColours[size_t(i * 3 + k)],
                host::render::expandDacComponent(m.vga().dac()[size_t(i * 3 + k)]));
    }
  }
}

TEST_F(GifRecorderTest, FramesFasterThanViewersShowAreMergedKeepingTheTotalTime) {
  {
    GifRecorder recorder(file);
    uint64_t t = 0;
    for (int i = 0; i < 70; ++i, t += kFrame) {  // a new picture every frame for a second
      // Pixel i gets i + 1, never 0, so each capture differs from the one before.
      screen()[i] = uint8_t(i + 1);
      recorder.capture(m, t);
    }
    recorder.finish(t);
  }
  const test_gif::ReadGif gif = test_gif::readGif(file.string());
  ASSERT_TRUE(gif.ok);
  EXPECT_GE(gif.frames.size(), 30u);
  // 100 cs at no less than 2 cs a frame leaves room for 50 frames at most.
  EXPECT_LE(gif.frames.size(), 50u);
  for (const auto& f : gif.frames) EXPECT_GE(f.delayCs, 2);
  EXPECT_NEAR(gif.totalCs(), 100, 1);
  // Pixel 69 is set in the last capture, so merging must not drop the final picture.
  EXPECT_EQ(gif.frames.back().indices[69], 70);
}

TEST_F(GifRecorderTest, PaletteChangesGetTheirOwnColoursAndTextModeTimeIsLeftOut) {
  {
    GifRecorder recorder(file);
    uint64_t t = 0;
    screen()[1000] = 7;
    for (; t < seconds(1); t += kFrame) recorder.capture(m, t);
    m.memory().write8(machine::bda::kVideoMode, 0x03);  // the saver gives way to the prompt
    // Captures go on through two seconds of text mode, yet the two frames below must add up to
    // about 200 cs, not 400.
    for (; t < seconds(3); t += kFrame) recorder.capture(m, t);
    m.memory().write8(machine::bda::kVideoMode, 0x13);
    // The pixels stay as they were; the palette alone makes the second frame.
    m.vga().setDacEntry(0, 63, 0, 0);
    for (; t < seconds(4); t += kFrame) recorder.capture(m, t);
    recorder.finish(t);
  }
  const test_gif::ReadGif gif = test_gif::readGif(file.string());
  ASSERT_TRUE(gif.ok);
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_NEAR(gif.frames[0].delayCs, 100, 1);
  EXPECT_NEAR(gif.frames[1].delayCs, 100, 1);
  EXPECT_FALSE(gif.frames[0].localColours);
  EXPECT_TRUE(gif.frames[1].localColours);
  EXPECT_EQ(gif.frames[1].rgb[0], 255);  // colour 0 is red now
  EXPECT_EQ(gif.frames[0].rgb[0], 0);
}

TEST_F(GifRecorderTest, BlackFramesBeforeTheFirstPictureTakeItsColours) {
  {
    GifRecorder recorder(file);
    uint64_t t = 0;
    // The mode set's black screen with the BIOS colours, then the program's colours, then its
    // first picture.
    m.vga().setDacEntry(0, 0, 0, 0);
    for (; t < seconds(0.5); t += kFrame) recorder.capture(m, t);
    // No pixel uses these entries yet, so changing them alters nothing on screen.
    for (int i = 1; i < 256; ++i) m.vga().setDacEntry(uint8_t(i), 10, 20, 30);
    m.vga().setDacEntry(0, 0, 63, 0);  // its black is green
    for (; t < seconds(1); t += kFrame) recorder.capture(m, t);
    m.vga().setDacEntry(0, 0, 0, 0);
    for (; t < seconds(1.5); t += kFrame) recorder.capture(m, t);
    // The first pixel that isn't colour 0, which makes this the first real picture.
    screen()[5] = 9;
    for (; t < seconds(2); t += kFrame) recorder.capture(m, t);
    recorder.finish(t);
  }
  const test_gif::ReadGif gif = test_gif::readGif(file.string());
  ASSERT_TRUE(gif.ok);
  ASSERT_EQ(gif.frames.size(), 4u);
  // Red 10 expands to 40. The fixture's entry 5 has red 5, which would give 20, so this tells the
  // program's palette from the one at the first capture.
  EXPECT_EQ(gif.globalColours[5 * 3], host::render::expandDacComponent(10));  // the program's
  EXPECT_FALSE(gif.frames[0].localColours);  // black is black in both
  EXPECT_TRUE(gif.frames[1].localColours);   // the green black needs its own
  EXPECT_EQ(gif.frames[1].rgb[1], 255);
  EXPECT_FALSE(gif.frames[2].localColours);
  EXPECT_FALSE(gif.frames[3].localColours);
  EXPECT_EQ(gif.frames[3].width, 1);  // only the new pixel
  EXPECT_NEAR(gif.totalCs(), 200, 2);
}

// A picture that comes back (after a flicker too short to show, after a text-mode gap) or
// whose unused colours change looks the same: it lengthens the frame shown. A time longer than
// a GIF delay holds goes on in a second frame of one pixel.
TEST_F(GifRecorderTest, RepeatsLengthenTheFrameShownInsteadOfAddingFrames) {
  {
    GifRecorder recorder(file);
    uint64_t t = 0;
    screen()[100] = 7;
    for (; t < seconds(1); t += kFrame) recorder.capture(m, t);
    screen()[100] = 8;  // for less than a viewer shows
    recorder.capture(m, t);
    t += kFrame / 4;
    screen()[100] = 7;
    for (; t < seconds(2); t += kFrame) recorder.capture(m, t);
    m.memory().write8(machine::bda::kVideoMode, 0x03);
    for (; t < seconds(3); t += kFrame) recorder.capture(m, t);
    m.memory().write8(machine::bda::kVideoMode, 0x13);
    for (; t < seconds(4); t += kFrame) recorder.capture(m, t);
    m.vga().setDacEntry(200, 1, 2, 3);  // no pixel shows colour 200
    recorder.capture(m, t);
    recorder.finish(t + seconds(999));
    EXPECT_EQ(recorder.framesWritten(), 2u);
  }
  const test_gif::ReadGif gif = test_gif::readGif(file.string());
  ASSERT_TRUE(gif.ok);
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.frames[0].delayCs, 65535);
  EXPECT_EQ(gif.frames[1].width, 1);
  EXPECT_NEAR(gif.totalCs(), 100200, 2) << "3 s shown in mode 13h and the 999 s to the end";
}

// Frames of noise, each changed whole: the recording stops before its file passes the limit,
// complete and readable.
TEST_F(GifRecorderTest, ALimitEndsTheRecordingBeforeTheFilePassesIt) {
  constexpr uint64_t kLimit = 1 << 20;
  uint32_t x = 1;
  bool reached = false;
  {
    GifRecorder recorder(file, kLimit);
    uint64_t t = 0;
    for (int frame = 0; frame < 200; ++frame, t += 5 * kFrame) {
      for (int i = 0; i < 64000; ++i) {
        x = x * 1103515245 + 12345;
        screen()[i] = uint8_t(x >> 24);
      }
      recorder.capture(m, t);
    }
    reached = recorder.limitReached();
    recorder.finish(t);
  }
  EXPECT_TRUE(reached);
  EXPECT_LE(fs::file_size(file), kLimit);
  const test_gif::ReadGif gif = test_gif::readGif(file.string());
  ASSERT_TRUE(gif.ok);
  EXPECT_GE(gif.frames.size(), 5u) << "it stops near the limit, not long before";
}

TEST(GifRecorder, AFileThatCannotBeMadeIsReportedByName) {
  // Nothing is captured here: the constructor itself has to throw.
  try {
    GifRecorder recorder("/nonexistent-dir/x.gif");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent-dir/x.gif"), std::string::npos);
  }
}

}  // namespace
