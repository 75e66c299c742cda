// The demo's settings come from its command tail, character 2 (the delay) left out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/frame_tile.h"
#include "demo/demo.h"
#include "machine/keyboard.h"
#include "machine/programs.h"
#include "tests/figures/guest_hooks.h"
#include "tests/support/test_program.h"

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

// At the key wait: whether the last notice panel and the row above it are on the Screen.
struct NoticeWatch : machine::HostLink {
  bool noticeShown = false;
  int keyWaits = 0;
  void onDeadline(machine::Machine&) override {}
  void onKeyWait(machine::Machine& m) override {
    ++keyWaits;
    const uint8_t* screen = m.memory().at({0xA000, 0});
    // The third panel's top-left corner pixel is the frame tile's (3, 3) after the clip.
    noticeShown = screen[163 * 320 + 90] == data::frameTile[4 + 3 * 12 + 3];
    m.keyboard().pressAndRelease(0x1C);
  }
  void sleepUntil(machine::Machine&, uint64_t) override {}
};

TEST(DemoProgram, PlaysThreeScenesShowsTheNoticeAndEndsAfterOneKey) {
  const platform::ProgramEntry info = demo::demoProgram();
  EXPECT_EQ(info.name, "DEMO");
  // Its own load image size: the logo, the small font and the frame tile must fit in it.
  test::TestProgram<platform::Process> t(info.imageParagraphs);
  NoticeWatch watch;
  t.m.setHost(&watch);
  const std::string tail = " 5911101";  // speed 9, one figure, black, clear every scene
  t.m.memory().write8({t.launch.psp, 0x80}, uint8_t(tail.size()));
  t.m.memory().copyIn({t.launch.psp, 0x81}, tail.data(), tail.size());
  test::WaitCounter waits(t.m);
  machine::ProgramExit exit{0xFF};
  try {
    info.main(t.launch);
    ADD_FAILURE() << "DEMO returned without terminating";
  } catch (const machine::ProgramExit& e) {
    exit = e;
  }
  EXPECT_EQ(waits.calls(), 3u * 360u);  // three whole scenes, no key during them
  EXPECT_EQ(waits.micros(), 0u);
  EXPECT_EQ(watch.keyWaits, 1);
  EXPECT_TRUE(watch.noticeShown);
  EXPECT_EQ(exit.code, 0);
  EXPECT_FALSE(exit.resident);
  EXPECT_EQ(t.m.memory().read8(machine::bda::kVideoMode), 0x03);
}

}  // namespace
