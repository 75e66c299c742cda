// SETVORNA.EXE's parameters menu end to end: the values shown, the background row that goes
// plain when the screen is never cleared, the lists, Load defaults, EXIT, Esc.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/setup/setup_run.h"

namespace {

using test::Dump;
using test::Item;
using test::SetupRun;

// Expects the main menu to be open on "Show VORNA", so one Down reaches "Parameters". The tests
// reuse it after leaving the menu by Esc or EXIT, because both bring the main menu back on its
// first item.
constexpr const char* kToParameters = "key Down\nkey Enter\nidle\n";
// Also starts from "Show VORNA": three steps down is "Save", Right and Enter answer No to the
// insert question, and Esc then leaves the program. Run from any other item, the three steps would
// land elsewhere.
constexpr const char* kSaveAndEnd =
    "key Down 3\nkey Enter\nidle\nkey Right\nkey Enter\nidle\nkey Esc\nidle\nexpect-mode 3\n"
    "quit\n";
// Indexes into kParameterItems, as returned by highlighted().
constexpr int kLoadDefaults = 0, kNumber = 1, kClearScreen = 2, kDiameters = 4, kSpeed = 6;

// The order matters: it is the order the arrow keys walk, and expectValues() pairs value i with
// item i + 1, skipping "Load defaults". Speed and EXIT share row 141.
const std::vector<Item> kParameterItems = {
    {"Load defaults", 21, 108, false}, {"Vorna number-", 41, 70, false},
    {"Clear screen-", 61, 70, false},  {"Background-", 81, 70, false},
    {"Diameters-", 101, 70, false},    {"Size range-", 121, 70, false},
    {"Speed-", 141, 70, false},        {"EXIT", 141, 249, false}};

// The three entries of a list whose panel is at (panelRow, 198).
std::vector<Item> listEntries(std::array<const char*, 3> entries, int panelRow) {
  std::vector<Item> items;
  // Entries are 20 rows apart and centred on column 248. For the number list, panelRow 16 gives
  // rows 21, 41 and 61.
  for (int i = 0; i < 3; ++i)
    items.push_back({entries[size_t(i)], panelRow + 5 + 20 * i, 248, true});
  return items;
}

// Gives the item's index, or -1 for no highlight and -2 for several, so comparing with an expected
// index also proves that the highlight is unique.
int highlighted(const Dump& d, const std::vector<Item>& items) {
  test::TextPainter painter;
  return test::highlightedItem(d, painter, items);
}

// What rows 41 to 141 show right of their items; a value left at a column is not centred.
struct Value {
  const char* text;
  int col;  // 275 means centred on it
};
using Values = std::array<Value, 6>;  // number, clear screen, background, diameters, size, speed
const Value kRandom{"random", 224};

// Compares each row from the end of its item's text rightwards, so the result does not depend on
// which item is highlighted. With plainBackground the background row is compared from its first
// letter instead, and values[2] is ignored.
void expectValues(const Dump& d, const Values& values, bool plainBackground = false) {
  test::TextPainter painter;
  for (size_t i = 0; i < 6; ++i) {
    const Item& item = kParameterItems[i + 1];
    const int itemEnd = item.col + painter.width(item.text);
    const Value& v = values[i];
    const bool centred = v.col == 275;
    if (i == 2 && plainBackground) {
      // Plain text in the normal colours, with "out" for a value.
      EXPECT_TRUE(test::regionShows(
          d, painter.paint({{item.text, item.row, item.col, false}, {"out", 81, 275, true}}),
          {item.row, item.col, item.row + 20, 311}))
          << "the background row";
      continue;
    }
    // The right edge is excluded, so stopping at 249, where EXIT begins, keeps EXIT's letters out
    // of the speed comparison.
    const int right = i == 5 ? 249 : 311;  // EXIT shares the speed row
    EXPECT_TRUE(test::regionShows(d, painter.paint({{v.text, item.row, v.col, centred}}),
                                  {item.row, itemEnd, item.row + 20, right}))
        << item.text << " should show " << v.text;
  }
}

// No GO.BAT is written here, so the values come from the program's own defaults. The two Escs
// leave the parameters menu and then the program.
TEST(SetupParameters, DefaultsShowRandomFourTimesMiddleAndSix) {
  SetupRun run;
  ASSERT_EQ(run.run(std::string(test::kToMainMenu) + kToParameters + "dump p.dump\n" +
                    "key Esc\nidle\nkey Esc\nidle\nquit\n"),
            0);
  const Dump d(run.text("p.dump"));
  expectValues(d, {kRandom, kRandom, kRandom, kRandom, Value{"middle", 237}, Value{"6", 146}});
  EXPECT_EQ(highlighted(d, kParameterItems), kLoadDefaults);
}

TEST(SetupParameters, ClearScreenNoTakesTheBackgroundRowOutOfTheMenu) {
  SetupRun run;
  // The seven characters after "VORNA " are, in order, delay, speed, size range, diameters,
  // number, background and clear screen. Here that is delay '2', speed '6', four spaces and a
  // final '0' that turns clearing off.
  run.writeC("VORNA/GO.BAT", "VORNA 26    0\r\n");
  ASSERT_EQ(run.run(std::string(test::kToMainMenu) + kToParameters + "dump plain.dump\n" +
                    // Down three times from Load defaults passes over the background row.
                    "key Down 3\nidle\ndump moved.dump\n"
                    // Diameters: from "Random" up to "Large"; the item stays highlighted.
                    "key Enter\nidle\nkey Up\nkey Enter\nidle\ndump large.dump\n"
                    // Clear screen: its list starts on "No"; "Yes" brings the background back.
                    "key Up\nkey Enter\nidle\ndump list.dump\nkey Up\nkey Enter\nidle\n"
                    "dump back.dump\nkey Esc\nidle\n" +
                    kSaveAndEnd),
            0);
  // The third entry is a placeholder, since the plain background row is checked against "out"
  // instead.
  const Values values = {kRandom, Value{"off", 275},    kRandom,
                         kRandom, Value{"middle", 237}, Value{"6", 146}};
  expectValues(Dump(run.text("plain.dump")), values, true);
  // From item 0, three steps visit 1, 2 and 4, as item 3 is skipped.
  EXPECT_EQ(highlighted(Dump(run.text("moved.dump")), kParameterItems), kDiameters);
  const Dump large(run.text("large.dump"));
  EXPECT_EQ(highlighted(large, kParameterItems), kDiameters);
  expectValues(large,
               {kRandom, Value{"off", 275}, kRandom, Value{"large", 275}, Value{"middle", 237},
                Value{"6", 146}},
               true);
  EXPECT_EQ(highlighted(Dump(run.text("list.dump")), listEntries({"Yes", "No", "Random"}, 36)), 1);
  const Dump back(run.text("back.dump"));
  EXPECT_EQ(highlighted(back, kParameterItems), kClearScreen);
  expectValues(back, {kRandom, Value{"on", 275}, kRandom, Value{"large", 275}, Value{"middle", 237},
                      Value{"6", 146}});
  // The fourth character is '1' for large diameters and the seventh is '1' for clearing on. The
  // speed '6' has become a space.
  EXPECT_EQ(run.readC("VORNA/GO.BAT"), "VORNA 2  1  1\r\n");
}

// A number of '7' and a size range of '5' are shown as "random" and "middle" and kept as they
// are until a list entry is chosen.
TEST(SetupParameters, UnusualCharactersAreShownAsTheirDefaultAndKept) {
  SetupRun run;
  run.writeC("VORNA/GO.BAT", "VORNA 265 7  \r\n");
  ASSERT_EQ(run.run(std::string(test::kToMainMenu) + kToParameters + "dump p.dump\n" +
                    "key Esc\nidle\n" + kSaveAndEnd),
            0);
  expectValues(Dump(run.text("p.dump")),
               {kRandom, kRandom, kRandom, kRandom, Value{"middle", 237}, Value{"6", 146}});
  // Only the speed changes, from '6' to a space; the '5' and the '7' are written back untouched.
  EXPECT_EQ(run.readC("VORNA/GO.BAT"), "VORNA 2 5 7  \r\n");
}

// Their lists start on the last entry and on "Middle"; Esc stores the highlighted entry.
TEST(SetupParameters, ListsStartOnTheValueAndEscStoresTheHighlightedEntry) {
  SetupRun run;
  run.writeC("VORNA/GO.BAT", "VORNA 265 7  \r\n");
  // Down 4 from the number item reaches the size range, counting the background row, which is
  // selectable here because clearing is not off.
  ASSERT_EQ(run.run(std::string(test::kToMainMenu) + kToParameters +
                    "key Down\nkey Enter\nidle\ndump number.dump\nkey Up\nkey Esc\nidle\n"
                    "dump two.dump\nkey Down 4\nkey Enter\nidle\ndump size.dump\nkey Esc\nidle\n"
                    "key Esc\nidle\n" +
                    kSaveAndEnd),
            0);
  EXPECT_EQ(highlighted(Dump(run.text("number.dump")), listEntries({"One", "Two", "Random"}, 16)),
            2);
  const Dump two(run.text("two.dump"));
  EXPECT_EQ(highlighted(two, kParameterItems), kNumber) << "an Esc in a list keeps the menu";
  expectValues(
      two, {Value{"two", 275}, kRandom, kRandom, kRandom, Value{"middle", 237}, Value{"6", 146}});
  EXPECT_EQ(highlighted(Dump(run.text("size.dump")), listEntries({"Small", "Middle", "Large"}, 96)),
            1);
  // "Two" is stored as '2' in the fifth place. Esc on "Middle" replaced the unusual '5' in the
  // third place with a space.
  EXPECT_EQ(run.readC("VORNA/GO.BAT"), "VORNA 2   2  \r\n");
}

TEST(SetupParameters, LoadDefaultsKeepsTheDelayAndStaysHighlighted) {
  SetupRun run;
  // Each setting differs from its default: speed 9, large sizes, large diameters, one vorna, black
  // background, clearing on.
  run.writeC("VORNA/GO.BAT", "VORNA 3911101\r\n");
  ASSERT_EQ(run.run(std::string(test::kToMainMenu) + kToParameters + "dump before.dump\n" +
                    "key Enter\nidle\ndump after.dump\nkey Esc\nidle\n" + kSaveAndEnd),
            0);
  expectValues(Dump(run.text("before.dump")),
               {Value{"one", 275}, Value{"on", 275}, Value{"black", 275}, Value{"large", 275},
                Value{"large", 275}, Value{"9", 146}});
  const Dump after(run.text("after.dump"));
  expectValues(after, {kRandom, kRandom, kRandom, kRandom, Value{"middle", 237}, Value{"6", 146}});
  EXPECT_EQ(highlighted(after, kParameterItems), kLoadDefaults);
  // The delay '3' survives and the other six characters become spaces.
  EXPECT_EQ(run.readC("VORNA/GO.BAT"), "VORNA 3      \r\n");
}

struct SpeedCase {
  const char* name;
  // The digits run downwards from 0 to 9, so 3 steps up from 9 gives 6 and 7 steps gives 2.
  int stepsUp;  // from 9 in the list
  const char* shown;
  std::string saved;
};

class SetupSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SetupSpeed, ChosenSpeedIsShownAsItsDigitAndSixIsSavedAsASpace) {
  const SpeedCase& c = GetParam();
  SetupRun run;
  // Just two characters are given, delay and speed; the missing ones count as defaults and are
  // saved as spaces.
  run.writeC("VORNA/GO.BAT", "VORNA 39\r\n");
  // Up 2 from "Load defaults" wraps round to EXIT and then reaches Speed.
  ASSERT_EQ(
      run.run(std::string(test::kToMainMenu) + kToParameters +
              "key Up 2\nkey Enter\nidle\ndump list.dump\nkey Up " + std::to_string(c.stepsUp) +
              "\nkey Enter\nidle\ndump p.dump\n"
              // EXIT, back to the main menu on "Show VORNA".
              "key Down\nkey Enter\nidle\ndump main.dump\n" +
              kSaveAndEnd),
      0);
  std::vector<Item> digits;
  const char* names[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  // The spacing of 18 rows leaves room for the 16 rows that highlightedItem() examines per item,
  // so neighbouring digits are not counted twice.
  for (int i = 0; i < 10; ++i) digits.push_back({names[i], 12 + 18 * i, 206, true});
  EXPECT_EQ(highlighted(Dump(run.text("list.dump")), digits), 9) << "starts on the speed";
  const Dump p(run.text("p.dump"));
  expectValues(p, {kRandom, kRandom, kRandom, kRandom, Value{"middle", 237}, Value{c.shown, 146}});
  EXPECT_EQ(highlighted(p, kParameterItems), kSpeed);
  test::TextPainter painter;
  EXPECT_EQ(test::highlightedItem(Dump(run.text("main.dump")), painter, test::mainItems()), 0);
  EXPECT_EQ(run.readC("VORNA/GO.BAT"), c.saved);
}

INSTANTIATE_TEST_SUITE_P(Setup, SetupSpeed,
                         ::testing::Values(SpeedCase{"Six", 3, "6", "VORNA 3      \r\n"},
                                           SpeedCase{"Two", 7, "2", "VORNA 32     \r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SetupParameters, EscKeepsTheItemForNextTimeAndExitGoesBackToLoadDefaults) {
  SetupRun run;
  // Up 5 from Diameters, item 4, passes items 3 to 0 and wraps to EXIT, item 7.
  ASSERT_EQ(
      run.run(std::string(test::kToMainMenu) + kToParameters + "key Down 4\nkey Esc\nidle\n" +
              kToParameters + "dump again.dump\n" + "key Up 5\nkey Enter\nidle\n" + kToParameters +
              "dump exited.dump\n" + "key Esc\nidle\nkey Esc\nidle\nexpect-mode 3\nquit\n"),
      0);
  EXPECT_EQ(highlighted(Dump(run.text("again.dump")), kParameterItems), kDiameters);
  EXPECT_EQ(highlighted(Dump(run.text("exited.dump")), kParameterItems), kLoadDefaults);
  EXPECT_FALSE(run.existsC("VORNA/GO.BAT")) << "the menu writes nothing";
}

}  // namespace
