// The setup's memory check: 16,000 paragraphs must fit below A000h after the banner, or the
// program stops with "Not enough memory." before it allocates anything.
#include <gtest/gtest.h>

#include <string>

#include "platform/services.h"
#include "setup/setvorna.h"
#include "tests/support/test_program.h"

namespace {

// Keys on demand, and the first text line as it was at each key wait.
class WatchingFeeder : public test::Typist {
 public:
  void onKeyWait(machine::Machine& m) override {
    std::string row;
    for (uint16_t c = 0; c < 18; ++c)
      row.push_back(char(m.memory().read8({0xB800, uint16_t(c * 2)})));
    rows.push_back(row);
    Typist::onKeyWait(m);
  }
  std::vector<std::string> rows;
};

struct Outcome {
  bool stopped = false;
  bool backingAllocated = false;
  std::vector<std::string> rows;
};

Outcome runWithRoom(uint16_t paragraphsBelowVideo) {
  test::TestProgram<setup::SetupProgram> t;
  WatchingFeeder keys;
  t.m.setHost(&keys);
  // Typed ahead, the key ends the banner at its first poll; the banner never waits for one.
  t.m.keyboard().pressAndRelease(platform::kScanSpace);
  keys.key(platform::kScanEsc, 0x1B);  // the main menu, or the out-of-memory key
  setup::SetupProgram& p = t.p();
  p.savedKeyboardVector = t.m.vector(0x09);
  p.savedTickVector = t.m.vector(0x1C);
  p.allocationMark = uint16_t(0xA000 - paragraphsBelowVideo);
  Outcome o;
  try {
    setup::setvornaMain(p);
  } catch (const machine::ProgramExit&) {
    o.stopped = true;
  }
  o.backingAllocated = p.mainMenuBacking != machine::FarPtr{};
  o.rows = keys.rows;
  return o;
}

TEST(SetupMemoryCheck, SixteenThousandParagraphsAreEnough) {
  const Outcome o = runWithRoom(16000);
  EXPECT_FALSE(o.stopped);
  EXPECT_TRUE(o.backingAllocated);
}

TEST(SetupMemoryCheck, OneParagraphLessStopsBeforeAnythingIsAllocated) {
  const Outcome o = runWithRoom(15999);
  EXPECT_TRUE(o.stopped);
  EXPECT_FALSE(o.backingAllocated);
  ASSERT_EQ(o.rows.size(), 1u) << "the only key asked for is the message's";
  EXPECT_EQ(o.rows[0], "Not enough memory.");
}

}  // namespace
