// Menus: the item list, the selection loop's keys, wrap and start rules, and the empty list.
#include "kit/menu.h"

#include <vector>

#include "kit/image.h"
#include "kit/text.h"
#include "tests/kit/program_fixture.h"

namespace kit_test {
namespace {

using namespace kit;
using namespace platform;

// Both colours must be non-zero and differ: itemColour takes 0 for background, and the tests tell
// the chosen item from the rest by colour alone.
constexpr uint8_t kNormal = 9, kHighlight = 40;

class MenuTest : public ProgramTest {
 protected:
  void SetUp() override { selectLargeFont(p()); }
  void addItems(int n) {
    static const char* const texts[] = {"One", "Two", "Three", "Four", "Five", "Six"};
    for (int i = 0; i < n; ++i) addMenuItem(p(), texts[i], int16_t(20 * i), 10);
  }
  // Queues keys in the scripted typist, which hands them over as the menu waits, so call this
  // before run().
  void keys(const std::vector<uint8_t>& scanCodes) {
    for (uint8_t s : scanCodes) t.keys.key(s);
  }
  int16_t run(int16_t start, int16_t rowStep = 1, int16_t colStep = 1) {
    return runMenu(p(), start, normal.slots, highlight.slots, rowStep, colStep);
  }
  // The colour an item's first row of ink shows now.
  uint8_t itemColour(int index) {
    // Matches the layout of addItems: items start 20 rows apart at column 10, so each scan stays
    // in its own item's rows. A result of 0 means no ink was found.
    for (int r = 0; r < 20; ++r) {
      for (int c = 10; c < 80; ++c) {
        const uint8_t v = screen(20 * index + r, c);
        if (v != 0) return v;
      }
    }
    return 0;
  }
  FlatSlots normal{kNormal}, highlight{kHighlight};
};

TEST_F(MenuTest, StartIndexRules) {
  struct Case {
    int16_t start;
    int16_t chosen;
  };
  // A start outside the list is not taken modulo the count: with 4 items, -7 gives the last item,
  // 3, and 9 gives 0 rather than 1.
  for (const Case c : {Case{0, 0}, Case{2, 2}, Case{-1, 3}, Case{-7, 3}, Case{4, 0}, Case{9, 0}}) {
    // The list is filled again on each pass because runMenu leaves it empty.
    addItems(4);
    keys({kScanEnter});
    EXPECT_EQ(run(c.start), c.chosen) << c.start;
    EXPECT_EQ(p().lastScanCode, kScanEnter);
  }
}

TEST_F(MenuTest, ArrowsMoveByTheirStepsAndWrapBothWays) {
  struct Case {
    int16_t start, rowStep, colStep;
    std::vector<uint8_t> keys;
    int16_t chosen;
  };
  // Positions wrap modulo 3: Up by 7 from 0 is -7, which becomes 2, and Right by 10 from 1 is 11,
  // also 2. Two steps of 30000 would pass the int16_t limit if they were summed without wrapping.
  const std::vector<Case> cases = {
      {0, 1, 1, {kScanUp, kScanEnter}, 2},
      {2, 1, 1, {kScanDown, kScanEnter}, 0},
      {0, 1, 1, {kScanDown, kScanDown, kScanRight, kScanEnter}, 0},
      {1, 1, 1, {kScanLeft, kScanLeft, kScanSpace}, 2},
      {0, 2, 1, {kScanDown, kScanEnter}, 2},
      {0, 1, 2, {kScanRight, kScanRight, kScanEnter}, 1},
      // Steps beyond the item count still come back into the list.
      {0, 7, 1, {kScanUp, kScanEnter}, 2},
      {1, 1, 10, {kScanRight, kScanEnter}, 2},
      {0, 30000, 1, {kScanDown, kScanDown, kScanEnter}, 0},
  };
  for (const Case& c : cases) {
    addItems(3);
    keys(c.keys);
    EXPECT_EQ(run(c.start, c.rowStep, c.colStep), c.chosen) << c.start << " step " << c.rowStep;
    EXPECT_EQ(t.keys.left(), 0u);
  }
}

TEST_F(MenuTest, EscAndOtherKeys) {
  addItems(3);
  // Down moves to item 1 and the next three keys change nothing. Esc returns the current index
  // just as Enter does, so only lastScanCode tells them apart.
  keys({kScanDown, 0x2D /* x */, 0x3B /* F1 */, kScanY, kScanEsc});
  EXPECT_EQ(run(0), 1);
  EXPECT_EQ(p().lastScanCode, kScanEsc);
  EXPECT_EQ(p().menu.count, 0);
}

TEST_F(MenuTest, TypedAheadKeysAreDropped) {
  addItems(3);
  // These presses go to the machine's keyboard before the menu runs, not to the typist. Eight
  // Downs over 3 items would end on 2, so a result of 0 shows they were discarded.
  for (int i = 0; i < 8; ++i) t.m.keyboard().pressAndRelease(kScanDown);
  keys({kScanEnter});
  EXPECT_EQ(run(0), 0);
  EXPECT_EQ(t.keys.left(), 0u);
}

TEST_F(MenuTest, ItemsAreDrawnAndTheChosenOneStaysHighlighted) {
  addItems(3);
  keys({kScanDown, kScanEnter});
  EXPECT_EQ(run(0), 1);
  EXPECT_EQ(itemColour(0), kNormal);
  EXPECT_EQ(itemColour(1), kHighlight);
  EXPECT_EQ(itemColour(2), kNormal);
}

TEST_F(MenuTest, ListHoldsTwentyItemsAndCentredItemsAreMeasured) {
  for (int i = 0; i < 21; ++i) addMenuItem(p(), "x", int16_t(i), 0);
  EXPECT_EQ(p().menu.count, 20);
  // Resetting the count is enough to empty the list; the next item goes into slot 0.
  p().menu.count = 0;
  addMenuItemCentred(p(), "Yes", 30, 160);
  ASSERT_EQ(p().menu.count, 1);
  EXPECT_EQ(p().menu.items[0].col, 160 - 34 / 2);
  EXPECT_EQ(p().menu.items[0].length, 3);
  EXPECT_EQ(p().menu.items[0].row, 30);
}

// Records whether the notice is on the Screen when the key is awaited.
struct NoticeWatcher : test::Typist {
  void onKeyWait(machine::Machine& m) override {
    // Looks at the top 8 screen rows before the base class supplies the key, while the menu is
    // still waiting.
    for (uint16_t i = 0; i < 320 * 8; ++i) inkSeen = inkSeen || m.memory().read8({0xA000, i}) != 0;
    Typist::onKeyWait(m);
  }
  bool inkSeen = false;
};

TEST_F(MenuTest, EmptyListShowsTheNoticeWaitsForAKeyAndEndsTheProgram) {
  NoticeWatcher watcher;
  watcher.key(kScanSpace);
  t.m.setHost(&watcher);
  bool ended = false;
  try {
    run(0);
  } catch (const machine::ProgramExit& e) {
    ended = true;
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_TRUE(ended);
  EXPECT_TRUE(watcher.inkSeen);
  EXPECT_EQ(watcher.left(), 0u);
  // The watcher is a local, so the machine must get its old host back before it goes out of scope.
  t.m.setHost(&t.keys);
}

}  // namespace
}  // namespace kit_test
