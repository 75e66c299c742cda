// The installer's drive scan, drive menu and confirmation, checked against dumps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/install/install_fixture.h"

namespace {
using install_test::Dump;
using install_test::kPastBanner;
using install_test::Pc;
using install_test::Reference;

constexpr const char* kLetters[] = {"C", "D", "E", "F", "G", "H", "I", "J", "K", "L"};

// Takes capitals from C to L only, as the index is the distance from 'C': 'E' gives 2.
const char* letterText(char letter) {
  return kLetters[letter - 'C'];
}

// The confirmation as it first appears, with `letter` offered.
Reference& confirmation(Reference& ref, char letter) {
  // The panel covers columns 97 to 222, so its middle is 97 + 63 = 160, the centre of each line.
  // The letter comes after the line on its row 107, so its highlighted pixels are the last drawn
  // there.
  ref.panel(90, 126, 79, 97)
      .text("Install on", 87, 160)
      .text("drive    : ?", 107, 160)
      .text("ENTER", 127, 160)
      .text("or drive.", 147, 160)
      .at(letterText(letter), 1, 107, 173, true);
  return ref;
}

// Validity is checked first because mode() and at() throw on a dump that is too short. A failed
// ASSERT leaves just this function; the calling test goes on.
void expectConfirmation(const Dump& d, char letter) {
  ASSERT_TRUE(d.valid());
  EXPECT_EQ(d.mode(), 0x13);
  Reference ref;
  EXPECT_EQ(confirmation(ref, letter).differences(d, 90, 126, 79, 97), 0) << letter;
}

// One set of drives and the screen it should lead to. With a single letter in `offered`, the panel
// and item fields are not read.
struct DriveCase {
  const char* what;
  std::string cFlags;               // C: is always mapped
  std::vector<std::string> others;  // "D:free=100": a letter and its flags
  std::vector<char> offered;        // in menu order
  int panelCol, panelWidth;         // of the drive menu, when there is one
  std::vector<int> itemCols;
};

TEST(InstallDrives, OnlyDrivesWithMoreThan50FreeClustersAndAReadableSectorAreOffered) {
  std::vector<std::string> ten;
  std::vector<int> tenCols;
  for (int i = 1; i < 10; ++i) ten.push_back(std::string(1, char('C' + i)) + ":free=100");
  // The letters stand at 17, 47 and so on to 287. Their middle is 152, as it is for the rows of
  // two and three letters below.
  for (int i = 0; i < 10; ++i) tenCols.push_back(17 + 30 * i);
  // 40,000 free clusters would be -25,536 as a signed 16-bit number and fail a signed comparison
  // with 50. When no drive qualifies, C is still the letter shown.
  const DriveCase cases[] = {
      {"only C qualifies: no menu", ":free=100", {"D:free=50"}, {'C'}, 0, 0, {}},
      {"C, D and E",
       ":free=100",
       {"D:free=100", "E:free=100"},
       {'C', 'D', 'E'},
       53,
       214,
       {122, 152, 182}},
      {"C and E, no D", ":free=100", {"E:free=9999"}, {'C', 'E'}, 53, 214, {137, 167}},
      {"ten drives",
       ":free=100",
       ten,
       {'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L'},
       2,
       315,
       tenCols},
      {"40,000 free clusters count unsigned; 0 is not offered",
       ":free=0",
       {"D:free=40000"},
       {'D'},
       0,
       0,
       {}},
      {"50 is not offered, 51 is", ":free=50", {"D:free=51"}, {'D'}, 0, 0, {}},
      {"no sector reads: not offered", ":free=100:nosector", {"D:free=100"}, {'D'}, 0, 0, {}},
      {"none qualifies: C", ":free=0", {"D:free=50", "E:free=100:nosector"}, {'C'}, 0, 0, {}},
  };
  for (const DriveCase& k : cases) {
    SCOPED_TRACE(k.what);
    Pc pc;
    pc.cOptions(k.cFlags);
    for (const std::string& o : k.others) {
      // "D:free=100" is split after its letter: the directory is named D, and its path goes
      // between "D=" and ":free=100".
      const std::string dir = pc.at(o.substr(0, 1)).string();
      std::filesystem::create_directories(dir);
      pc.drive(o.substr(0, 1) + "=" + dir + o.substr(1));
    }
    ASSERT_EQ(pc.run(std::string(kPastBanner) + "dump first.dump\nquit\n"), 0) << pc.errors;
    const Dump d = pc.dump("first.dump");
    // A single drive brings no menu, so the first question is already the confirmation.
    if (k.offered.size() == 1) {
      expectConfirmation(d, k.offered[0]);
      continue;
    }
    Reference ref;
    ref.panel(70, int16_t(k.panelWidth), 33, int16_t(k.panelCol))
        .text("Select drive", 40, 160)
        .text("to allocate VORNA:", 60, 160);
    for (size_t i = 0; i < k.offered.size(); ++i) {
      ref.at(letterText(k.offered[i]), 1, 80, int16_t(k.itemCols[i]), i == 0);
    }
    EXPECT_EQ(ref.differences(d, 70, k.panelWidth, 33, k.panelCol), 0);
  }
}

// After the confirmation's key: the letter redrawn, then Ok and No, Ok highlighted.
Reference& okOrNo(Reference& ref, char shown, char chosen) {
  // The order matters: the old letter is cleared before the new one is drawn, now without
  // highlight, and rows 127 to 162 lose the two ENTER lines before Ok and No go in. A later fill
  // would wipe out the new text.
  confirmation(ref, shown)
      .fill(20, 15, 107, 173)
      .at(letterText(chosen), 1, 107, 173)
      .fill(36, 120, 127, 100)
      .at("Ok", 2, 137, 118, true)
      .at("No", 2, 137, 175);
  return ref;
}

TEST(InstallConfirmation, EnterKeepsTheLetterAndALetterKeyPicksAnother) {
  {
    SCOPED_TRACE("Enter on D of the menu");
    Pc pc;
    pc.cOptions(":free=100");
    std::filesystem::create_directories(pc.at("d"));
    pc.drive("D=" + pc.at("d").string() + ":free=100");
    // Right moves from C to D and the first Enter takes it; the second Enter answers the
    // confirmation and keeps D.
    ASSERT_EQ(pc.run(std::string(kPastBanner) +
                     "key Right\nkey Enter\nidle\ndump confirm.dump\nkey Enter\nidle\n"
                     "dump ok.dump\nkey Esc\nidle\ntext end.txt\nquit\n"),
              0);
    expectConfirmation(pc.dump("confirm.dump"), 'D');
    Reference ref;
    EXPECT_EQ(okOrNo(ref, 'D', 'D').differences(pc.dump("ok.dump"), 90, 126, 79, 97), 0);
    EXPECT_EQ(pc.lastLine("end.txt"), "C:\\>") << "Esc at Ok ends where the user was";
    EXPECT_FALSE(std::filesystem::exists(pc.at("d/VORNA")));
  }
  {
    SCOPED_TRACE("e typed, E being no drive; No ends");
    Pc pc;
    // With C alone there is no menu. The typed e is shown as a capital and accepted although no
    // such drive is mapped, hence 'C' as the letter shown and 'E' as the one chosen.
    ASSERT_EQ(pc.run(std::string(kPastBanner) +
                     "key e\nidle\ndump ok.dump\nkey Right\nkey Enter\nidle\ntext end.txt\n"
                     "quit\n"),
              0);
    Reference ref;
    EXPECT_EQ(okOrNo(ref, 'C', 'E').differences(pc.dump("ok.dump"), 90, 126, 79, 97), 0);
    EXPECT_EQ(pc.lastLine("end.txt"), "C:\\>");
    EXPECT_FALSE(std::filesystem::exists(pc.c() / "VORNA"));
  }
}

// Esc belongs in this list: at the confirmation it is just another key that is no letter, while at
// the banner and the menu it ends the installer.
TEST(InstallConfirmation, AKeyThatIsNoLetterIsAnInvalidDrive) {
  for (const char* key : {"1", "Esc", "Space"}) {
    SCOPED_TRACE(key);
    Pc pc;
    ASSERT_EQ(pc.run(std::string(kPastBanner) + "key " + key +
                     "\nidle\ndump invalid.dump\nkey Enter\nidle\ntext end.txt\nquit\n"),
              0);
    Reference ref;
    // The fill covers rows 87 to 162 and columns 100 to 219, which removes the confirmation's
    // lines and its letter but leaves the panel around them.
    confirmation(ref, 'C')
        .fill(76, 120, 87, 100)
        .text("Invalid", 107, 160, true)
        .text("drive.", 127, 160, true);
    const Dump d = pc.dump("invalid.dump");
    EXPECT_EQ(ref.differences(d, 90, 126, 79, 97), 0);
    EXPECT_EQ(pc.lastLine("end.txt"), "C:\\>");
    EXPECT_FALSE(std::filesystem::exists(pc.c() / "VORNA"));
  }
}

TEST(InstallConfirmation, EscAtTheBannerOrTheMenuEndsAtOnceInTextMode) {
  // The first script can't use kPastBanner, whose Enter would already leave the banner where Esc
  // is to be tried.
  for (const char* script :
       {"wait 30s\nkey Esc\nidle\nexpect-mode 3\ntext end.txt\nquit\n",
        "wait 30s\nkey Enter\nidle\nkey Esc\nidle\nexpect-mode 3\ntext end.txt\nquit\n"}) {
    SCOPED_TRACE(script);
    Pc pc;
    std::filesystem::create_directories(pc.at("d"));
    // The second drive is there for the menu; with C alone, Esc would reach the confirmation
    // instead.
    pc.drive("D=" + pc.at("d").string());
    ASSERT_EQ(pc.run(script), 0);
    EXPECT_EQ(pc.lastLine("end.txt"), "C:\\>");
    EXPECT_FALSE(std::filesystem::exists(pc.c() / "VORNA"));
  }
}

TEST(InstallPackageCheck, WithoutVornaExeTheInstallerSaysSoAndEnds) {
  Pc pc;
  // writeFile creates the package directory, so it exists before it is mapped as A:, the drive
  // run() starts INSTALL from. VORNA.EXE is the file left out.
  install_test::writeFile(pc.at("pkg/INSTALL.EXE"), install_test::imageOf("INSTALL"));
  install_test::writeFile(pc.at("pkg/GO.BAT"), "VORNA 2      \r\n");
  pc.drive("A=" + pc.at("pkg").string() + ":ro");
  ASSERT_EQ(pc.run(std::string(kPastBanner) + "dump missing.dump\nkey Enter\nidle\n"
                                              "text end.txt\nquit\n"),
            0);
  Reference ref;
  ref.panel(54, 286, 45, 17)
      .text("No file VORNA.EXE.", 52, 160, true)
      .text("Press any key to EXIT.", 72, 160, true);
  EXPECT_EQ(ref.differences(pc.dump("missing.dump"), 54, 286, 45, 17), 0);
  EXPECT_EQ(pc.lastLine("end.txt"), "C:\\>");
}

}  // namespace
