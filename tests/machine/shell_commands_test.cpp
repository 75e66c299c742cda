// The shell's prompt, line editing and built-in commands, typed in at the keyboard.
#include "tests/machine/shell_fixture.h"

namespace {

using namespace shelltest;

// The tests queue keystrokes, drives and host files first, then boot the machine with one run()
// and check the text page or the host directory behind a drive. Nothing is carried out before
// run(), so the order of the enter() calls is the order the shell sees. The typist switches the
// machine off once its keys are typed, which is why an expected screen usually ends in a waiting
// prompt. The fixture trims blanks at the end of a row and blank rows at the bottom, so expected
// text leaves them out.
TEST(ShellPrompt, ShowsDriveAndDirectoryAndWaitsInTheBiosForKeys) {
  ShellMachine pc;
  pc.typist.enter("MD VORNA");
  pc.typist.enter("CD vorna");
  pc.run();
  EXPECT_EQ(pc.screen(), "C:\\>MD VORNA\n\nC:\\>CD vorna\n\nC:\\VORNA>");
  EXPECT_TRUE(fs::is_directory(pc.cDir.path() / "VORNA"));
}

TEST(ShellPrompt, BackspaceTakesACharacterAndEscapeTheWholeLine) {
  ShellMachine pc;
  pc.typist.type("ECHX");
  pc.typist.key(machine::scan::kBackspace);
  pc.typist.type("O abc");
  // Takes back the whole of "ECHO abc". The expected screen has just one prompt above the output,
  // so Esc must erase in place and not open a new row.
  pc.typist.key(machine::scan::kEsc);
  pc.typist.key(machine::scan::kBackspace);  // nothing left to take
  pc.typist.key(machine::scan::kF1);         // extended keys do nothing
  pc.typist.enter("ECHO ok");
  pc.run();
  EXPECT_EQ(pc.screen(), "C:\\>ECHO ok\nok\n\nC:\\>");
}

TEST(ShellPrompt, CtrlCAndCtrlBreakCancelTheLine) {
  ShellMachine pc;
  pc.typist.type("ECHO one");
  pc.typist.ctrl(0x2E);  // Ctrl+C
  pc.typist.type("ECHO two");
  // Break is the Scroll Lock key held with Ctrl on the early PC keyboards.
  machine::KeyPress ctrlBreak{machine::scan::kScrollLock};
  ctrlBreak.ctrl = true;
  pc.typist.key(ctrlBreak);
  pc.typist.enter("ECHO three");
  pc.run();
  // Neither "one" nor "two" appears on a row of its own, so a cancelled line is not run.
  EXPECT_EQ(pc.screen(), "C:\\>ECHO one^C\n\nC:\\>ECHO two^C\n\nC:\\>ECHO three\nthree\n\nC:\\>");
}

TEST(ShellPrompt, BackspaceAtTheStartOfAWrappedLineErasesOnTheLineAbove) {
  ShellMachine pc;
  pc.typist.type(std::string(76, 'x'));  // "C:\>" and 76 characters fill the row
  pc.typist.type("y");
  pc.typist.key(machine::scan::kBackspace);
  // The first Backspace takes the y from column 0 of row 1. This one has to step back to column 79
  // of row 0, which leaves 75 of the 76 x.
  pc.typist.key(machine::scan::kBackspace);
  pc.run();
  EXPECT_EQ(pc.row(0), "C:\\>" + std::string(75, 'x'));
  EXPECT_EQ(pc.row(1), "");
}

TEST(ShellCommands, BuiltInsPrintWhatDosPrints) {
  struct Case {
    const char* line;
    const char* output;  // what the screen shows below the command, before the blank line
  };
  const Case cases[] = {
      {"VER", "\nvornapc DOS Version 5.00\n"},
      {"ECHO hello  world", "hello  world\n"},
      {"ECHO", "ECHO is on\n"},
      {"ECHO.", "\n"},
      {"REM nothing at all", ""},
      {"TYPE note.txt", "line one\nline two\n"},
      {"TYPE MISSING.TXT", "File not found\n"},
      {"CD", "C:\\\n"},
      {"CD MISSING", "Invalid directory\n"},
      {"MD SUB", "Unable to create directory\n"},
      {"MD", "Required parameter missing\n"},
      {"FROBNICATE now", "Bad command or file name\n"},
      {"NOTE.TXT", "Bad command or file name\n"},
      {"Q:", "Invalid drive specification\n"},
  };
  // One machine a case: the whole answer stays on the screen, none scrolls away unchecked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ShellMachine pc;
    TempDir a;
    pc.addDrive('A', a.path());
    // TYPE stops at the 1Ah mark, so "hidden" must not show. The hex escape ends at the h; a
    // letter from a to f there would be read as part of it.
    writeHostFile(pc.cDir.path() / "NOTE.TXT", "line one\r\nline two\r\n\x1Ahidden");
    // Already there, so MD SUB has something to fail on.
    fs::create_directory(pc.cDir.path() / "SUB");
    pc.typist.enter(c.line);
    pc.run();
    EXPECT_EQ(pc.screen(), std::string("C:\\>") + c.line + "\n" + c.output + "\nC:\\>");
  }
}

TEST(ShellCommands, DriveChangeCdDotDotAndEchoOff) {
  ShellMachine pc;
  TempDir a;
  pc.addDrive('A', a.path());
  fs::create_directories(pc.cDir.path() / "ONE" / "TWO");
  pc.typist.enter("cd one\\two\\");
  pc.typist.enter("CD..");
  pc.typist.enter("a:");
  // Each drive keeps its own directory: this prints C:\ONE without leaving A:, and the plain C:
  // below returns to it.
  pc.typist.enter("CD C:");
  pc.typist.enter("C:");
  pc.typist.enter("ECHO OFF");
  pc.typist.enter("ECHO quiet");
  pc.run();
  EXPECT_EQ(pc.screen(),
            "C:\\>cd one\\two\\\n\nC:\\ONE\\TWO>CD..\n\nC:\\ONE>a:\n\nA:\\>CD C:\nC:\\ONE\n\n"
            "A:\\>C:\n\nC:\\ONE>ECHO OFF\nECHO quiet\nquiet")
      << "with ECHO OFF the prompt goes; typed keys still show";
}

TEST(ShellCommands, DirListsNamesSizesDirectoriesAndFreeBytes) {
  machine::DriveConfig config;
  ShellMachine pc;
  config.letter = 'C';
  config.hostDirectory = pc.cDir.path();
  config.freeClustersOverride = 10;
  // The fixture has already mapped C, so this drive has to take its place for the free bytes to
  // come out.
  pc.system.dos.addDrive(config);
  writeHostFile(pc.cDir.path() / "GO.BAT", "VORNA 2      \r\n");
  writeHostFile(pc.cDir.path() / "README", std::string(1234, 'r'));
  fs::create_directory(pc.cDir.path() / "VORNA");
  writeHostFile(pc.cDir.path() / "VORNA" / "VORNA.EXE", "x");
  pc.typist.enter("DIR");
  pc.typist.enter("DIR VORNA");
  pc.typist.enter("DIR *.XYZ");
  pc.run();
  const std::string shown = pc.screen();
  // Only the 25 rows of the page are searched, so the three listings must fit together or this
  // heading scrolls away.
  EXPECT_NE(shown.find(" Volume in drive C has no label\n Directory of C:\\\n\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("GO       BAT        15 "), std::string::npos) << shown;
  EXPECT_NE(shown.find("README            1234 "), std::string::npos) << shown;
  EXPECT_NE(shown.find("VORNA        <DIR>     "), std::string::npos) << shown;
  // VORNA counts as a file of no bytes: 15 + 1234 + 0 = 1249.
  EXPECT_NE(shown.find("        3 file(s)       1249 bytes\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("                     327680 bytes free"), std::string::npos)
      << "10 clusters of 32 KiB";
  EXPECT_NE(shown.find(" Directory of C:\\VORNA\n\n.            <DIR>"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("VORNA    EXE         1 "), std::string::npos) << shown;
  EXPECT_NE(shown.find("File not found"), std::string::npos) << shown;
}

TEST(ShellCommands, PauseWaitsForAKeyAndClsClearsTheScreen) {
  ShellMachine pc;
  pc.typist.enter("PAUSE");
  pc.typist.type("x");
  pc.typist.enter("ECHO after");
  pc.run();
  // The x that ends PAUSE is neither shown nor left over for the next command line.
  EXPECT_EQ(pc.screen(),
            "C:\\>PAUSE\nPress any key to continue . . .\n\nC:\\>ECHO after\nafter\n\nC:\\>");
  ShellMachine cleared;
  cleared.typist.enter("ECHO before");
  cleared.typist.enter("CLS");
  cleared.run();
  // Blank rows at the top are kept by screen(), so a prompt one row lower would fail here.
  EXPECT_EQ(cleared.screen(), "C:\\>") << "the prompt on the top row, as DOS leaves it";
}

TEST(ShellCommands, ExitPowersTheMachineOff) {
  ShellMachine pc;
  pc.typist.enter("EXIT");
  pc.typist.enter("ECHO never");
  pc.run();
  // The shell ends the run itself, with the second command still untyped.
  EXPECT_EQ(pc.screen(), "C:\\>EXIT");
}

}  // namespace
