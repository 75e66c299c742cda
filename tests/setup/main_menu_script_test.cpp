// SETVORNA.EXE end to end: GO.BAT read and saved back, the main menu's next selections, the
// Screen Saver, quit and save dialogs, the reboot into the saved parameters, file errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/setup/setup_run.h"

namespace {

using test::Dump;
using test::Item;
using test::Region;
using test::SetupRun;

constexpr Region kStatusRegion{87, 23, 107, 173};
// Positions in the main menu from the top. Position 2 is the Screen Saver, reached with "key Down
// 2" from the first item; it has no constant because no test expects the highlight to rest there.
constexpr int kShowVorna = 0, kParameters = 1, kSave = 3, kQuit = 4;

// The status line over the panel colour, exactly: "(delay-   min)" with the digit, or "( off )".
::testing::AssertionResult statusShows(const Dump& d, char delay) {
  // Only '1' to '9' count as a delay; '0' and a blank both give "( off )". The digit is painted by
  // itself into the blanks of the first text, and its string has a name so that the pointer from
  // c_str() stays valid during the painting.
  test::TextPainter painter;
  const std::string digit(1, delay);
  const std::vector<uint8_t> want =
      delay >= '1' && delay <= '9'
          ? painter.paint({{"(delay-   min)", 87, 98, true}, {digit.c_str(), 87, 106, false}})
          : painter.paint({{"( off )", 87, 98, true}});
  return test::regionShows(d, want, kStatusRegion);
}

int highlightedMain(const Dump& d) {
  test::TextPainter painter;
  return test::highlightedItem(d, painter, test::mainItems());
}

// Down to "Save", Enter, then No to the insert question.
constexpr const char* kSaveWithoutInsert =
    "key Down 3\nkey Enter\nidle\nkey Right\nkey Enter\nidle\n";
// Run from the main menu: Esc has to bring back text mode 3, and the screen is kept so that a test
// can look for the prompt.
constexpr const char* kEscToPrompt = "key Esc\nidle\nexpect-mode 3\ntext prompt.txt\nquit\n";

struct GoBatCase {
  // Becomes part of the test's name, so it must be letters and digits only and unique within its
  // table.
  const char* name;
  std::optional<std::string> goBat;  // none: no GO.BAT
  char status;                       // the delay the status line shows, ' ' for "( off )"
  // All 15 bytes: "VORNA ", seven parameter characters with blanks for the unset ones, then CR and
  // LF.
  std::string saved;
};

class GoBatRoundTrip : public ::testing::TestWithParam<GoBatCase> {};

TEST_P(GoBatRoundTrip, StatusLineAndTheFifteenBytesSaved) {
  const GoBatCase& c = GetParam();
  SetupRun run;
  if (c.goBat) run.writeC("VORNA/GO.BAT", *c.goBat);
  // The dump is taken before the save, so the status line shows what was read from the file and
  // not what was written back.
  ASSERT_EQ(run.run(std::string(test::kToMainMenu) + "dump main.dump\n" + kSaveWithoutInsert +
                    kEscToPrompt),
            0);
  const Dump d(run.text("main.dump"));
  EXPECT_EQ(d.mode(), 0x13);
  EXPECT_TRUE(statusShows(d, c.status));
  EXPECT_EQ(highlightedMain(d), kShowVorna);
  EXPECT_EQ(run.readC("VORNA/GO.BAT"), c.saved);
}

// In "C:\VORNA 1234567" offsets 6 to 12 hold N, A, a blank and 1234. The letters turn to blanks,
// so the delay is blank and "   1234" is saved. The literal with \xB5 is split in two because the
// escape would otherwise take the following 2 and c as further hex digits.
INSTANTIATE_TEST_SUITE_P(
    Setup, GoBatRoundTrip,
    ::testing::Values(
        GoBatCase{"NoGoBat", std::nullopt, ' ', "VORNA        \r\n"},
        GoBatCase{"DelayOnly", "VORNA 3\r\n", '3', "VORNA 3      \r\n"},
        // Offsets 6 to 12 whatever is in front: letters go, digits stay.
        GoBatCase{"PathInFront", "C:\\VORNA 1234567\r\n", ' ', "VORNA    1234\r\n"},
        GoBatCase{"LettersAndHighBytes",
                  "VORNA 5a1\xB5"
                  "2c3\r\n",
                  '5', "VORNA 5 1 2 3\r\n"},
        // Digits the menus never make are kept: a delay of 0, a number of 7; speed 9 as itself.
        GoBatCase{"UnusualDigits", "VORNA 09  7  \r\n", ' ', "VORNA 09  7  \r\n"},
        GoBatCase{"LongerFile", "VORNA 2811111\r\nREM more lines\r\n", '2', "VORNA 2811111\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DelayCase {
  const char* name;
  std::optional<std::string> goBat;
  std::string dialogKeys;  // from the ON/OFF choice on
  char status;
  std::string saved;
};

class ScreenSaverDialog : public ::testing::TestWithParam<DelayCase> {};

TEST_P(ScreenSaverDialog, SetsTheDelayAndRenewsTheStatusLine) {
  const DelayCase& c = GetParam();
  SetupRun run;
  if (c.goBat) run.writeC("VORNA/GO.BAT", *c.goBat);
  // The Enter after the dump opens Save without any Down, because the dialog leaves the highlight
  // there. The added "idle" completes dialogKeys, which end on a key.
  ASSERT_EQ(run.run(std::string(test::kToMainMenu) + "key Down 2\nkey Enter\nidle\n" +
                    c.dialogKeys + "idle\ndump main.dump\n" + "key Enter\nidle\nkey Right\n" +
                    "key Enter\nidle\n" + kEscToPrompt),
            0);
  const Dump d(run.text("main.dump"));
  EXPECT_TRUE(statusShows(d, c.status));
  EXPECT_EQ(highlightedMain(d), kSave) << "after the Screen Saver dialog";
  EXPECT_EQ(run.readC("VORNA/GO.BAT"), c.saved);
}

// The keys depend on where ON/OFF starts: a delay of 1 to 9 starts on ON, so Right reaches OFF,
// while a blank or 0 starts on OFF and needs Left first. Esc in the minutes drops the choice of ON
// as well, so the old 0 is saved again.
INSTANTIATE_TEST_SUITE_P(
    Setup, ScreenSaverDialog,
    ::testing::Values(
        DelayCase{"Off", "VORNA 3\r\n", "key Right\nkey Enter\n", ' ', "VORNA        \r\n"},
        // Off: the minutes start on "2"; three to the right is "5".
        DelayCase{"OnFromOff", std::nullopt, "key Left\nkey Enter\nidle\nkey Right 3\nkey Enter\n",
                  '5', "VORNA 5      \r\n"},
        DelayCase{"OnKeepsTheMinutes", "VORNA 7\r\n", "key Enter\nidle\nkey Enter\n", '7',
                  "VORNA 7      \r\n"},
        DelayCase{"EscInTheMinutesKeepsTheDelay", "VORNA 09  7  \r\n",
                  "key Left\nkey Enter\nidle\nkey Right\nkey Esc\n", ' ', "VORNA 09  7  \r\n"},
        DelayCase{"EscInOnOffChangesNothing", "VORNA 7\r\n", "key Right\nkey Esc\n", '7',
                  "VORNA 7      \r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct StartCase {
  const char* name;
  std::optional<std::string> goBat;
  int onOff;    // 0 "ON", 1 "OFF"
  int minutes;  // index of the highlighted minutes entry
};

class ScreenSaverStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(ScreenSaverStart, OnOffAndTheMinutesStartOnTheDelay) {
  const StartCase& c = GetParam();
  SetupRun run;
  if (c.goBat) run.writeC("VORNA/GO.BAT", *c.goBat);
  // ON/OFF is seen where it starts; then ON is taken by moving to it if needed.
  const std::string toOn = c.onOff == 1 ? "key Left\n" : "";
  // Esc closes the minutes and a second Esc leaves the main menu, so Save is never chosen.
  ASSERT_EQ(run.run(std::string(test::kToMainMenu) + "key Down 2\nkey Enter\nidle\n" +
                    "dump onoff.dump\n" + toOn + "key Enter\nidle\ndump minutes.dump\n" +
                    "key Esc\nidle\n" + kEscToPrompt),
            0);
  test::TextPainter painter;
  EXPECT_EQ(test::highlightedItem(Dump(run.text("onoff.dump")), painter,
                                  {{"ON", 94, 93, false}, {"OFF", 94, 146, false}}),
            c.onOff);
  // The columns are listed one by one because the entries are not evenly spaced: the steps vary
  // from 18 to 24.
  const int cols[9] = {49, 67, 89, 112, 136, 159, 181, 203, 225};
  const char* digits[9] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  std::vector<Item> minutes;
  for (int i = 0; i < 9; ++i) minutes.push_back({digits[i], 138, cols[i], false});
  EXPECT_EQ(test::highlightedItem(Dump(run.text("minutes.dump")), painter, minutes), c.minutes);
  // A save would pad the short files of the table to 15 bytes, so an unwanted write shows even if
  // the delay is unchanged.
  if (c.goBat) {
    EXPECT_EQ(run.readC("VORNA/GO.BAT"), *c.goBat) << "only Save writes GO.BAT";
  } else {
    EXPECT_FALSE(run.existsC("VORNA/GO.BAT")) << "only Save writes GO.BAT";
  }
}

// With a valid delay the index is the digit less one, so 7 gives 6. Without one, or with 0, the
// choice starts on OFF and the minutes on index 1, the "2".
INSTANTIATE_TEST_SUITE_P(Setup, ScreenSaverStart,
                         ::testing::Values(StartCase{"NoGoBat", std::nullopt, 1, 1},
                                           StartCase{"DelayZero", "VORNA 0\r\n", 1, 1},
                                           StartCase{"Delay7", "VORNA 7\r\n", 0, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SetupMainMenu, EachChoiceHighlightsItsNextItem) {
  SetupRun run;
  // Each step starts from the highlight the last one left. Show VORNA moves it to Parameters, so a
  // plain Enter opens that; Parameters returns it to the top, and Down 2 reaches the Screen Saver;
  // that leaves it on Save, and Save on Quit. A wrong highlight therefore upsets the later dumps
  // too, and the first failure is the one to look at.
  ASSERT_EQ(run.run(std::string(test::kToMainMenu) +
                    // Show VORNA: the key that ends the preview is not taken by the menu.
                    "key Enter\nwait 2s\nkey Space\nidle\ndump a.dump\n"
                    // Parameters, left with Esc.
                    "key Enter\nidle\nkey Esc\nidle\ndump b.dump\n"
                    // Screen Saver, left with Esc.
                    "key Down 2\nkey Enter\nidle\nkey Esc\nidle\ndump c.dump\n"
                    // Save; Esc in the insert question means No.
                    "key Enter\nidle\nkey Esc\nidle\ndump d.dump\n"
                    // Quit, then No.
                    "key Enter\nidle\nkey Right\nkey Enter\nidle\ndump e.dump\n" +
                    kEscToPrompt),
            0);
  const int expected[5] = {kParameters, kShowVorna, kSave, kQuit, kParameters};
  const char* dumps[5] = {"a.dump", "b.dump", "c.dump", "d.dump", "e.dump"};
  for (int i = 0; i < 5; ++i) {
    const Dump d(run.text(dumps[i]));
    EXPECT_EQ(d.mode(), 0x13) << dumps[i];
    EXPECT_EQ(highlightedMain(d), expected[i]) << dumps[i];
    EXPECT_TRUE(statusShows(d, ' ')) << dumps[i];
  }
  EXPECT_EQ(run.readC("VORNA/GO.BAT"), "VORNA        \r\n") << "written before the question";
  EXPECT_NE(run.text("prompt.txt").find("C:\\VORNA>"), std::string::npos);
}

struct QuitCase {
  const char* name;
  // Typed with the highlight on the first item of the main menu.
  std::string keys;
};

class SetupQuits : public ::testing::TestWithParam<QuitCase> {};

TEST_P(SetupQuits, BackAtThePromptInTextModeWithGoBatUntouched) {
  SetupRun run;
  // Shorter than the 15 bytes a save writes, so a save on the way out would show even with the
  // same delay.
  run.writeC("VORNA/GO.BAT", "VORNA 3\r\n");
  ASSERT_EQ(run.run(std::string(test::kToMainMenu) + GetParam().keys +
                    "idle\nexpect-mode 3\ntext prompt.txt\nquit\n"),
            0);
  EXPECT_EQ(run.readC("VORNA/GO.BAT"), "VORNA 3\r\n");
  EXPECT_NE(run.text("prompt.txt").find("C:\\VORNA>"), std::string::npos);
}

// Up from the first item wraps round to Quit. The question starts on Yes, so Enter alone confirms,
// and Esc there quits too, unlike Esc in the insert question, which means No.
INSTANTIATE_TEST_SUITE_P(
    Setup, SetupQuits,
    ::testing::Values(QuitCase{"EscInTheMainMenu", "key Esc\n"},
                      QuitCase{"YesToReallyQuit", "key Up\nkey Enter\nidle\nkey Enter\n"},
                      QuitCase{"EscOnYesToReallyQuit", "key Up\nkey Enter\nidle\nkey Esc\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetupBanner, EscEndsTheProgramBeforeTheMainMenu) {
  SetupRun run;
  // Typed out here instead of using the shared start, because Esc has to arrive while the banner
  // is still up.
  ASSERT_EQ(run.run("idle\ntype \"SETVORNA\"\nkey Enter\nwait 2s\nkey Esc\nidle\n"
                    "expect-mode 3\ntext prompt.txt\nquit\n"),
            0);
  EXPECT_NE(run.text("prompt.txt").find("C:\\VORNA>"), std::string::npos);
  EXPECT_FALSE(run.existsC("VORNA/GO.BAT"));
}

}  // namespace
