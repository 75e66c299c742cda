// The demo's settings come from its command tail, character 2 (the delay) left out.
#include <gtest/gtest.h>

#include <cstring>

#include "demo/demo.h"
#include "tests/support/test_machine.h"

namespace {

using figures::Background;
using figures::ClearScreen;
using figures::FigureCount;
using figures::Settings;

Settings fromTail(const char* tail) {
  test::TestProgram<platform::Process> t;
  t.p().commandTail.fill(0);
  t.p().commandTail[0] = uint8_t(std::strlen(tail));
  std::memcpy(&t.p().commandTail[1], tail, std::strlen(tail));
  return demo::settingsFromCommandTail(t.p());
}

TEST(DemoSettings, FromTheCommandTail) {
  const Settings full = fromTail(" 5911101");
  EXPECT_EQ(full.stepDelayMicros, 0);
  EXPECT_EQ(full.xAmplitudeMax, 90);
  EXPECT_EQ(full.yAmplitudeMax, 60);
  EXPECT_EQ(full.radiusMin, 3);
  EXPECT_EQ(full.radiusMax, 7);
  EXPECT_EQ(full.figureCount, FigureCount::One);
  EXPECT_EQ(full.background, Background::Black);
  EXPECT_EQ(full.clearScreen, ClearScreen::Always);
  // The delay position plays no part; characters beyond the tail are absent.
  EXPECT_EQ(fromTail(" X911101"), full);
  EXPECT_EQ(fromTail(""), Settings{});
  const Settings speedOnly = fromTail(" 50");
  EXPECT_EQ(speedOnly.stepDelayMicros, 27000);
  EXPECT_EQ(speedOnly.clearScreen, ClearScreen::Random);
}

TEST(DemoProgram, IsNamedForItsImageFile) {
  const machine::ProgramInfo info = demo::demoProgram();
  EXPECT_EQ(info.name, "DEMO");
  EXPECT_TRUE(bool(info.main));
}

}  // namespace
