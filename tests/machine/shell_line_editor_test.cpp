// The prompt's line editor, a case a row: the lines entered before, the keys typed, and the
// line and cursor the editor shows while it waits for the next key.
#include <string>
#include <vector>

#include "tests/machine/shell_fixture.h"

namespace {

using namespace shelltest;

struct EditCase {
  const char* name;
  std::vector<std::string> earlier;  // lines entered first (with Enter)
  std::string keys;                  // characters, and keys named in <>: <Left>, <^C>
  std::string line;                  // what the prompt's line shows
  int cursor;                        // the cursor's cell in it
};

// A key by its name in a case's keys.
void press(Typist& typist, const std::string& name) {
  namespace scan = machine::scan;
  constexpr uint8_t kF3 = 0x3D, kF6 = 0x40;
  const struct {
    const char* name;
    uint8_t make;
  } keys[] = {{"F1", scan::kF1},
              {"F3", kF3},
              {"F6", kF6},
              {"Up", scan::kUp},
              {"Down", scan::kDown},
              {"Left", scan::kLeft},
              {"Right", scan::kRight},
              {"Home", scan::kHome},
              {"End", scan::kEnd},
              {"Ins", scan::kInsert},
              {"Del", scan::kDelete},
              {"BS", scan::kBackspace},
              {"Esc", scan::kEsc}};
  if (name == "^C") return typist.ctrlC();
  for (const auto& k : keys) {
    if (name == k.name) return typist.key(k.make);
  }
  throw std::logic_error("no key named " + name);
}

void typeKeys(Typist& typist, const std::string& keys) {
  for (size_t i = 0; i < keys.size();) {
    if (keys[i] == '<') {
      const size_t end = keys.find('>', i);
      press(typist, keys.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      typist.type(std::string(1, keys[i++]));
    }
  }
}

class ShellLineEditorCase : public ::testing::TestWithParam<EditCase> {};

TEST_P(ShellLineEditorCase, ShowsTheLineAndCursor) {
  const EditCase& c = GetParam();
  ShellMachine pc;
  for (const std::string& line : c.earlier) pc.typist.enter(line);
  typeKeys(pc.typist, c.keys);
  pc.run();  // until the editor waits for a key no case types

  const uint16_t cursor = pc.m.memory().read16(machine::bda::cursorPosition(0));
  const int row = cursor >> 8, column = cursor & 0xFF;
  const std::string shown = pc.row(row);
  ASSERT_TRUE(shown.starts_with("C:\\>")) << "row " << row << ": " << shown;
  EXPECT_EQ(shown.substr(4), c.line);
  EXPECT_EQ(column - 4, c.cursor);
}

const EditCase kCases[] = {
    {"TypingAppends", {}, "dir", "dir", 3},
    {"BackspaceTakesTheCharacterBefore", {}, "abc<BS>", "ab", 2},
    {"BackspaceInTheMiddleClosesUp", {}, "abc<Left><BS>", "ac", 1},
    {"BackspaceAtTheStartDoesNothing", {}, "abc<Home><BS>", "abc", 0},
    {"LeftAndRightMove", {}, "abc<Left><Left><Right>", "abc", 2},
    {"LeftStopsAtTheStart", {}, "ab<Left><Left><Left>", "ab", 0},
    {"RightStopsAtTheEndWithoutALastLine", {}, "ab<Right>", "ab", 2},
    {"HomeGoesToTheStart", {}, "abc<Home>", "abc", 0},
    {"EndGoesToTheEnd", {}, "abc<Home><End>", "abc", 3},
    {"TypingOverwritesByDefault", {}, "abc<Left><Left>x", "axc", 2},
    {"InsertInserts", {}, "abc<Left><Left><Ins>x", "axbc", 2},
    {"InsertAgainOverwritesAgain", {}, "abc<Left><Left><Ins><Ins>x", "axc", 2},
    {"DeleteTakesTheCharacterUnderTheCursor", {}, "abc<Home><Del>", "bc", 0},
    {"EscClearsTheLine", {}, "abc<Esc>", "", 0},
    {"EscThenTypingStartsAfresh", {}, "abc<Left><Esc>d", "d", 1},
    {"F1CopiesACharacterOfTheLastLine", {"REM one"}, "<F1><F1>", "RE", 2},
    {"F1CopiesFromTheCursorsPlace", {"REM one"}, "xy<F1>", "xyM", 3},
    {"F1StopsAtTheEndOfTheLastLine", {"REM"}, "<F1><F1><F1><F1>", "REM", 3},
    {"F3CopiesTheRestOfTheLastLine", {"REM one"}, "<F3>", "REM one", 7},
    {"F3AfterTypingCopiesWhatLiesBeyond", {"REM one"}, "XYZ<F3>", "XYZ one", 7},
    {"RightAtTheEndCopiesAsF1Does", {"REM one"}, "<Right><Right>", "RE", 2},
    {"UpRecallsTheLastLine", {"REM one", "REM two"}, "<Up>", "REM two", 7},
    {"UpAgainGoesFurtherBack", {"REM one", "REM two"}, "<Up><Up>", "REM one", 7},
    {"UpStopsAtTheFirstLine", {"REM one", "REM two"}, "<Up><Up><Up>", "REM one", 7},
    {"DownComesForward", {"REM one", "REM two"}, "<Up><Up><Down>", "REM two", 7},
    {"DownPastTheLastGivesAnEmptyLine", {"REM one", "REM two"}, "<Up><Down>", "", 0},
    {"UpReplacesALongerLine", {"REM one"}, "xyzzy12345<Up>", "REM one", 7},
    {"ALineRepeatedIsRecalledOnce", {"REM a", "REM b", "REM b"}, "<Up><Up>", "REM a", 5},
    {"AnEmptyLineIsNeitherRecalledNorTheLastLine", {"REM one", ""}, "<Up><Esc><F3>", "REM one", 7},
    {"CtrlCDropsTheLine", {"REM one"}, "abc<^C>", "", 0},
    {"CtrlCKeepsTheLineOutOfTheHistory", {"REM one"}, "abc<^C><Up>", "REM one", 7},
    {"F6PutsTheEndOfFileMarkInTwoCells", {}, "a<F6>", "a^Z", 3},
};
INSTANTIATE_TEST_SUITE_P(Keys, ShellLineEditorCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines entered one after another, each run: what the edits gave is what ECHO says.
TEST(ShellLineEditor, HistoryTemplateAndCursorKeys) {
  ShellMachine pc;
  pc.typist.enter("ECHO one");
  pc.typist.key(machine::scan::kUp, 0);  // ECHO one again
  pc.typist.key(machine::scan::kEnter, 0x0D);
  pc.typist.key(0x3D, 0);  // F3: the whole last line
  pc.typist.key(machine::scan::kBackspace, 0x08);
  pc.typist.enter("x");    // ECHO onx
  pc.typist.key(0x3B, 0);  // F1 five times: "ECHO "
  for (int i = 0; i < 4; ++i) pc.typist.key(0x3B, 0);
  pc.typist.type("ac");
  pc.typist.key(machine::scan::kLeft, 0);
  pc.typist.key(0x52, 0);  // Insert
  pc.typist.enter("b");    // ECHO abc
  pc.typist.type("ECHO ax");
  pc.typist.key(machine::scan::kLeft, 0);
  pc.typist.enter("b");  // overwrites: ECHO ab
  pc.typist.type("ECHO gone");
  pc.typist.ctrlC();  // Ctrl+C drops the line
  pc.run();
  EXPECT_EQ(
      pc.screen(),
      "C:\\>ECHO one\none\n\nC:\\>ECHO one\none\n\nC:\\>ECHO onx\nonx\n\nC:\\>ECHO abc\nabc\n\n"
      "C:\\>ECHO ab\nab\n\nC:\\>ECHO gone^C\n\nC:\\>");
}

}  // namespace
