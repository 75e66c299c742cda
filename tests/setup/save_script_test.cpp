// SETVORNA.EXE's Save end to end: the insert and reboot questions, C:\AUTOEXEC.BAT, the reboot
// into the saved parameters, and GO.BAT's file errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/setup/setup_run.h"

namespace {

using test::Dump;
using test::SetupRun;

constexpr int kQuit = 4;
constexpr const char* kToSave = "key Down 3\nkey Enter\nidle\n";
constexpr const char* kEscToPrompt = "key Esc\nidle\nexpect-mode 3\ntext prompt.txt\nquit\n";
const std::string kAutoexec = "ECHO hello\r\n";

int highlightedMain(const Dump& d) {
  test::TextPainter painter;
  return test::highlightedItem(d, painter, test::mainItems());
}

// "Inserted. Reboot?" over the panel colour, exactly, with its two answers below.
::testing::AssertionResult rebootQuestionShown(const Dump& d) {
  test::TextPainter painter;
  return test::regionShows(d, painter.paint({{"Inserted. Reboot?", 154, 183, true}}),
                           {150, 80, 172, 285});
}

struct AnswerCase {
  const char* name;
  std::string answers;  // from the insert question on, back to the main menu
  bool rebootAsked;
};

class SaveQuestions : public ::testing::TestWithParam<AnswerCase> {};

// Whatever the answers short of a reboot, GO.BAT is written and the menu comes back on "Quit".
TEST_P(SaveQuestions, NoMeansNoAndTheMenuComesBackOnQuit) {
  const AnswerCase& c = GetParam();
  SetupRun run;
  run.writeC("AUTOEXEC.BAT", kAutoexec);
  run.writeC("VORNA/GO.BAT", "VORNA 4\r\n");
  ASSERT_EQ(run.run(std::string(test::kToMainMenu) + kToSave + "dump insert.dump\n" + c.answers +
                    "idle\nexpect-mode 13\ndump main.dump\n" + kEscToPrompt),
            0);
  EXPECT_EQ(run.readC("VORNA/GO.BAT"), "VORNA 4      \r\n");
  test::TextPainter painter;
  EXPECT_EQ(test::highlightedItem(Dump(run.text("insert.dump")), painter,
                                  {{"Yes", 150, 134, false}, {"No", 150, 201, false}}),
            0)
      << "the insert question starts on Yes";
  EXPECT_EQ(highlightedMain(Dump(run.text("main.dump"))), kQuit);
  if (!c.rebootAsked) {
    EXPECT_EQ(run.readC("AUTOEXEC.BAT"), kAutoexec);
    EXPECT_FALSE(run.existsC("AUTOEXEC.OLD"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Setup, SaveQuestions,
    ::testing::Values(AnswerCase{"EscToInsert", "key Esc\n", false},
                      AnswerCase{"NoToInsert", "key Right\nkey Enter\n", false},
                      AnswerCase{"EscToReboot", "key Enter\nidle\nkey Esc\n", true},
                      AnswerCase{"NoToReboot", "key Enter\nidle\nkey Right\nkey Enter\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetupSave, WithoutAutoexecYesChangesNoFileAndTheRebootQuestionStillComes) {
  SetupRun run;
  ASSERT_EQ(run.run(std::string(test::kToMainMenu) + kToSave + "key Enter\nidle\n" +
                    "dump reboot.dump\nkey Right\nkey Enter\nidle\n" + kEscToPrompt),
            0);
  EXPECT_TRUE(rebootQuestionShown(Dump(run.text("reboot.dump"))));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(run.c())) {
    names.push_back(e.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"VORNA"}) << "no AUTOEXEC.BAT made, none renamed";
}

// Yes to both questions: the machine boots again, AUTOEXEC.BAT runs and the saver loads with
// the delay just saved. The boot runs "CD \VORNA" and GO, so this holds whether the start line
// went in first or GO.BAT starts the saver.
TEST(SetupSave, YesToRebootBootsIntoTheSaverWithTheSavedDelay) {
  SetupRun run;
  run.writeC("AUTOEXEC.BAT", "CD \\VORNA\r\nGO\r\n");
  ASSERT_EQ(run.run(std::string(test::kToMainMenu) +
                        // Screen Saver: ON, then from "2" two to the right: 4 minutes.
                        "key Down 2\nkey Enter\nidle\nkey Left\nkey Enter\nidle\n"
                        "key Right 2\nkey Enter\nidle\n"
                        // Save (highlighted now), Yes, Yes.
                        "key Enter\nidle\nkey Enter\nidle\nkey Enter\n"
                        "idle\nexpect-mode 3\ntext booted.txt\nquit\n",
                    ""),
            0);
  EXPECT_EQ(run.readC("VORNA/GO.BAT"), "VORNA 4      \r\n");
  const std::string booted = run.text("booted.txt");
  EXPECT_NE(booted.find("ScreenSaver loaded."), std::string::npos) << booted;
  EXPECT_NE(booted.find("Screen blank delay - 4 min."), std::string::npos) << booted;
  EXPECT_EQ(booted.find("SETVORNA"), std::string::npos) << "a fresh screen after the boot";
}

// The saver's start line first in C:\AUTOEXEC.BAT: the setup's directory, "VORNA " and the
// seven characters as saved, speed '6' as a space.
TEST(SetupSave, YesToInsertPutsTheStartLineFirst) {
  SetupRun run;
  run.writeC("AUTOEXEC.BAT", kAutoexec);
  run.writeC("VORNA/GO.BAT", "VORNA 46 0\r\n");
  ASSERT_EQ(run.run(std::string(test::kToMainMenu) + kToSave +
                    "key Enter\nidle\nkey Right\nkey Enter\nidle\n" + kEscToPrompt),
            0);
  EXPECT_EQ(run.readC("VORNA/GO.BAT"), "VORNA 4  0   \r\n");
  EXPECT_EQ(run.readC("AUTOEXEC.BAT"), "C:\\VORNA\\VORNA 4  0   \r\n" + kAutoexec);
  EXPECT_EQ(run.readC("AUTOEXEC.OLD"), kAutoexec);
}

// Typed at C:\ as C:\VORNA\SETVORNA: GO.BAT is the current directory's, and the start line
// names the directory the setup came from, where VORNA.EXE is; the installer's line goes.
TEST(SetupSave, FromAnotherDirectoryTheLineNamesTheSaversDirectory) {
  SetupRun run;
  const std::string installed = "C:\\VORNA\\VORNA 2\r\n" + kAutoexec;
  run.writeC("AUTOEXEC.BAT", installed);
  ASSERT_EQ(run.run("idle\ntype \"C:\\VORNA\\SETVORNA\"\nkey Enter\nwait 2s\nkey Space\nidle\n" +
                        std::string(kToSave) + "key Enter\nidle\nkey Right\nkey Enter\nidle\n" +
                        kEscToPrompt,
                    "CD \\"),
            0);
  EXPECT_EQ(run.readC("GO.BAT"), "VORNA        \r\n");
  EXPECT_EQ(run.readC("AUTOEXEC.BAT"), "C:\\VORNA\\VORNA        \r\n" + kAutoexec);
  EXPECT_EQ(run.readC("AUTOEXEC.OLD"), installed);
}

// A setup with no VORNA.EXE beside it or in the current directory inserts nothing: a line
// naming a saver that is not there would drop the working one. A panel says so; a key goes
// back to the menu on "Quit".
TEST(SetupSave, WithoutVornaExeNothingIsInsertedAndAPanelSaysWhy) {
  SetupRun run;
  std::filesystem::create_directories(run.c() / "TOOLS");
  std::filesystem::copy_file(run.vornaDir() / "SETVORNA.EXE", run.c() / "TOOLS" / "SETVORNA.EXE");
  const std::string installed = "C:\\VORNA\\VORNA 2\r\n" + kAutoexec;
  run.writeC("AUTOEXEC.BAT", installed);
  ASSERT_EQ(run.run("idle\ntype \"C:\\TOOLS\\SETVORNA\"\nkey Enter\nwait 2s\nkey Space\nidle\n" +
                        std::string(kToSave) + "key Enter\nidle\ndump refused.dump\n" +
                        "snap refused.png\nkey Enter\nidle\ndump main.dump\n" + kEscToPrompt,
                    "CD \\"),
            0);
  EXPECT_EQ(run.readC("GO.BAT"), "VORNA        \r\n") << "saved all the same";
  EXPECT_EQ(run.readC("AUTOEXEC.BAT"), installed);
  EXPECT_FALSE(run.existsC("AUTOEXEC.OLD"));
  test::TextPainter painter;
  EXPECT_TRUE(test::regionShows(
      Dump(run.text("refused.dump")),
      painter.paint({{"No VORNA.EXE here:", 151, 183, true}, {"nothing inserted.", 171, 183, true}},
                    setup::kHighlightSlots),
      {150, 80, 192, 285}));
  EXPECT_EQ(highlightedMain(Dump(run.text("main.dump"))), kQuit);
}

// Pixels of the file error screen's letters (attribute 2) in its three lines of a dump.
int fileErrorPixels(const Dump& d) {
  int n = 0;
  for (int r = 0; r < 24; ++r) {
    for (int c = 0; c < 136; ++c) n += d.at(r, c) == 2;
  }
  return n;
}

TEST(SetupFileErrors, ReadOnlyGoBatYGoesOnWithDefaultsAndLeavesTheFileAlone) {
  SetupRun run;
  run.writeC("VORNA/GO.BAT", "VORNA 3\r\n");
  std::filesystem::permissions(run.vornaDir() / "GO.BAT", std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::group_read |
                                                              std::filesystem::perms::others_read);
  ASSERT_EQ(run.run("idle\ntype \"SETVORNA\"\nkey Enter\nidle\ntext opened.txt\nkey y\n"
                    "wait 2s\nkey Space\nidle\ndump main.dump\n" +
                    std::string(kToSave) + "dump saved.dump\nkey y\nidle\ndump insert.dump\n" +
                    "key Esc\nidle\n" + kEscToPrompt),
            0);
  // Opening for reading and writing fails, in text mode, before the banner.
  const std::string opened = run.text("opened.txt");
  EXPECT_EQ(opened.substr(0, opened.find('\n')), "File i/o ERROR !");
  EXPECT_NE(opened.find("File\"go.bat"), std::string::npos) << opened;
  EXPECT_NE(opened.find("Continue ? (Y/N)"), std::string::npos) << opened;
  // Y: the skipped read leaves the defaults.
  test::TextPainter painter;
  EXPECT_TRUE(test::regionShows(Dump(run.text("main.dump")),
                                painter.paint({{"( off )", 87, 98, true}}), {87, 23, 107, 173}));
  // Saving cannot replace it: the error screen again, over the picture; Y goes on.
  EXPECT_GT(fileErrorPixels(Dump(run.text("saved.dump"))), 100);
  EXPECT_EQ(test::highlightedItem(Dump(run.text("insert.dump")), painter,
                                  {{"Yes", 150, 134, false}, {"No", 150, 201, false}}),
            0)
      << "the insert question";
  EXPECT_EQ(run.readC("VORNA/GO.BAT"), "VORNA 3\r\n");
}

TEST(SetupFileErrors, AnyKeyButYEndsTheProgram) {
  SetupRun run;
  run.writeC("VORNA/GO.BAT", "VORNA 3\r\n");
  std::filesystem::permissions(run.vornaDir() / "GO.BAT", std::filesystem::perms::owner_read);
  ASSERT_EQ(run.run("idle\ntype \"SETVORNA\"\nkey Enter\nidle\nkey n\nidle\nexpect-mode 3\n"
                    "text prompt.txt\nquit\n"),
            0);
  EXPECT_NE(run.text("prompt.txt").find("C:\\VORNA>"), std::string::npos);
  EXPECT_EQ(run.readC("VORNA/GO.BAT"), "VORNA 3\r\n");
}

TEST(SetupFileErrors, ReadOnlyDiskAtSaveShowsTheErrorAndAnotherKeyEnds) {
  SetupRun run;
  std::filesystem::create_directories(run.dir / "d");
  run.dir.write("d/README.TXT", "kept\r\n");
  ASSERT_EQ(run.run(std::string("idle\ntype \"C:\\VORNA\\SETVORNA\"\nkey Enter\nwait 2s\n") +
                        "key Space\nidle\n" + kToSave + "dump saved.dump\nkey n\nidle\n" +
                        "expect-mode 3\ntext prompt.txt\nquit\n",
                    "D:", {"--drive", "D=" + (run.dir / "d").string() + ":ro"}),
            0);
  EXPECT_GT(fileErrorPixels(Dump(run.text("saved.dump"))), 100);
  EXPECT_NE(run.text("prompt.txt").find("D:\\>"), std::string::npos);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(run.dir / "d")) {
    names.push_back(e.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"README.TXT"});
  EXPECT_EQ(run.dir.read("d/README.TXT"), "kept\r\n");
}

}  // namespace
