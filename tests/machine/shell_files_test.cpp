// COPY, DEL, REN, RD, ATTRIB, TYPE and MORE against temporary host drives.

#include <cstring>

#include "tests/machine/shell_fixture.h"
#include "tests/support/small_tmpfs.h"

namespace {

using namespace shelltest;

// Types `lines` at the prompt; the screen afterwards.
std::string typeLines(ShellMachine& pc, std::initializer_list<std::string> lines) {
  // All lines are queued before the machine starts, so none can depend on what an earlier one
  // printed. Tests that answer with single keys use the typist directly.
  for (const std::string& line : lines) pc.typist.enter(line);
  pc.run();
  return pc.screen();
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ShellCopy, OneFileWildcardsIntoADirectoryAndOntoAName) {
  ShellMachine pc;
  TempDir a;
  pc.addDrive('A', a.path());
  writeHostFile(a.path() / "VORNA.EXE", "vorna");
  writeHostFile(a.path() / "GO.BAT", "VORNA 2\r\n");
  fs::create_directory(pc.cDir.path() / "PKG");
  const std::string shown = typeLines(
      pc, {"COPY A:\\*.* C:\\PKG", "COPY A:GO.BAT", "COPY GO.BAT GO.OLD", "COPY GO.* *.BAK"});
  // Files found by a wildcard are listed with the path as typed, in order of name and not of
  // creation. A file named outright, as in the next check, is only counted.
  EXPECT_TRUE(contains(shown,
                       "C:\\>COPY A:\\*.* C:\\PKG\nA:\\GO.BAT\nA:\\VORNA.EXE\n"
                       "        2 file(s) copied\n"))
      << shown;
  EXPECT_TRUE(contains(shown, "C:\\>COPY A:GO.BAT\n        1 file(s) copied\n")) << shown;
  EXPECT_EQ(readHostFile(pc.cDir.path() / "PKG" / "VORNA.EXE"), "vorna");
  EXPECT_EQ(readHostFile(pc.cDir.path() / "GO.BAT"), "VORNA 2\r\n");
  EXPECT_EQ(readHostFile(pc.cDir.path() / "GO.OLD"), "VORNA 2\r\n");
  EXPECT_EQ(readHostFile(pc.cDir.path() / "GO.BAK"), "VORNA 2\r\n") << "*.BAK keeps the name";
}

TEST(ShellCopy, WildcardsOntoADeviceCountEveryFile) {
  ShellMachine pc;
  writeHostFile(pc.cDir.path() / "A.TXT", "a");
  writeHostFile(pc.cDir.path() / "B.TXT", "b");
  // A device name counts with any extension, so nul.txt is the same device as NUL. Both files go
  // to the one target, yet no question about overwriting may come between them.
  const std::string shown = typeLines(pc, {"COPY *.TXT NUL", "COPY *.TXT nul.txt"});
  for (const char* device : {"NUL", "nul.txt"}) {
    EXPECT_TRUE(contains(shown, std::string("C:\\>COPY *.TXT ") + device +
                                    "\nA.TXT\nB.TXT\n        2 file(s) copied\n"))
        << shown;
  }
  EXPECT_FALSE(fs::exists(pc.cDir.path() / "NUL")) << "no host file for the device";
}

TEST(ShellCopy, OverwritingAsksAtThePromptAndNeverCopiesAFileOntoItself) {
  ShellMachine pc;
  writeHostFile(pc.cDir.path() / "NEW.TXT", "new");
  writeHostFile(pc.cDir.path() / "OLD.TXT", "old");
  fs::create_directory(pc.cDir.path() / "SUB");
  writeHostFile(pc.cDir.path() / "SUB" / "NEW.TXT", "kept");
  pc.typist.enter("COPY NEW.TXT OLD.TXT");
  // The question takes a single key and shows it as a capital. An Enter queued here would go to
  // the next prompt as an empty line.
  pc.typist.key(0x31, 'n');
  pc.typist.enter("COPY NEW.TXT C:\\SUB\\");
  pc.typist.key(0x15, 'y');
  pc.typist.enter("COPY NEW.TXT OLD.TXT /Y");
  // The same file under two spellings. It has to be recognised before the target is opened for
  // writing, which would empty the source.
  pc.typist.enter("COPY new.txt C:\\NEW.TXT");
  pc.typist.enter("COPY MISSING.TXT X.TXT");
  pc.typist.enter("COPY");
  pc.run();
  const std::string shown = pc.screen();
  EXPECT_TRUE(contains(shown, "Overwrite OLD.TXT (Yes/No/All)?N\n        0 file(s) copied"))
      << shown;
  EXPECT_TRUE(
      contains(shown, "Overwrite C:\\SUB\\NEW.TXT (Yes/No/All)?Y\n        1 file(s) copied"))
      << shown;
  EXPECT_TRUE(contains(shown, "C:\\>COPY NEW.TXT OLD.TXT /Y\n        1 file(s) copied")) << shown;
  EXPECT_TRUE(contains(shown, "File cannot be copied onto itself\n        0 file(s) copied"))
      << shown;
  EXPECT_TRUE(contains(shown, "File not found - MISSING.TXT\n        0 file(s) copied")) << shown;
  EXPECT_TRUE(contains(shown, "C:\\>COPY\nRequired parameter missing")) << shown;
  EXPECT_EQ(readHostFile(pc.cDir.path() / "NEW.TXT"), "new")
      << "not truncated by copying onto itself";
  // This content comes from the /Y copy. That the answer N held the first copy back shows only in
  // its count of 0.
  EXPECT_EQ(readHostFile(pc.cDir.path() / "OLD.TXT"), "new");
  EXPECT_EQ(readHostFile(pc.cDir.path() / "SUB" / "NEW.TXT"), "new");
}

TEST(ShellCopy, ARefusedTargetSaysAccessDeniedAndLeavesNothing) {
  ShellMachine pc;
  TempDir small;
  machine::DriveConfig d;
  d.letter = 'D';
  d.hostDirectory = small.path();
  // The refusal comes from the drive's own flag and not from host permissions, which would not
  // stop a test run as root.
  d.readOnly = true;
  pc.system.dos.addDrive(d);
  writeHostFile(pc.cDir.path() / "F.TXT", "data");
  const std::string shown = typeLines(pc, {"COPY F.TXT D:\\"});
  EXPECT_TRUE(contains(shown, "C:\\>COPY F.TXT D:\\\nAccess denied\n        0 file(s) copied"))
      << shown;
  EXPECT_FALSE(fs::exists(small.path() / "F.TXT"));
}

// A really full disk, where the system lets a test mount one.
TEST(ShellCopy, AFullDiskSaysSoAndLeavesNoHalfFile) {
  TempDir mountPoint;
  // The body reports failure by returning false with the reason in `why`, and makes no EXPECT of
  // its own.
  test::onSmallTmpfs(mountPoint.path(), "64k", [](const fs::path& mountPoint, std::string& why) {
    ShellMachine pc;
    pc.addDrive('D', mountPoint);
    // About three times what the 64k mount holds, so the copy starts well and fails partway.
    writeHostFile(pc.cDir.path() / "BIG.DAT", std::string(200'000, 'b'));
    pc.typist.enter("COPY BIG.DAT D:\\");
    pc.run();
    const std::string shown = pc.screen();
    if (shown.find("Insufficient disk space\n        0 file(s) copied") == std::string::npos) {
      why = shown;
      return false;
    }
    // The part already written has to be deleted again once the disk is full.
    if (fs::exists(mountPoint / "BIG.DAT")) {
      why = "the half-written copy was left";
      return false;
    }
    return true;
  });
}

TEST(ShellFiles, DelRenRdAttribAndTheirMessages) {
  ShellMachine pc;
  fs::create_directories(pc.cDir.path() / "SUB" / "INNER");
  fs::create_directories(pc.cDir.path() / "EMPTY");
  writeHostFile(pc.cDir.path() / "SUB" / "A.TXT", "a");
  writeHostFile(pc.cDir.path() / "SUB" / "B.TXT", "b");
  writeHostFile(pc.cDir.path() / "GO.BAT", "VORNA 2\r\n");
  writeHostFile(pc.cDir.path() / "ONE.TXT", "1");
  // A directory name stands for all the files in it, so DEL asks first. The question reads a typed
  // line, hence enter() for the n.
  pc.typist.enter("DEL SUB");
  pc.typist.enter("n");
  pc.typist.enter("ATTRIB +R GO.BAT");
  pc.typist.enter("ATTRIB GO.BAT");
  // Has to come after +R, which is what makes it fail; the file must still be there for the second
  // machine below.
  pc.typist.enter("DEL GO.BAT");
  pc.typist.enter("REN ONE.TXT TWO.TXT");
  pc.typist.enter("REN NONE.TXT X.TXT");
  // REN changes a name within its directory, so a new name with a path is refused.
  pc.typist.enter("REN TWO.TXT SUB\\X.TXT");
  // Fails because the n above kept the files, and INNER is in there too.
  pc.typist.enter("RD SUB");
  pc.typist.enter("RD EMPTY");
  pc.typist.enter("DEL NONE.TXT");
  pc.run();
  const std::string shown = pc.screen();
  EXPECT_TRUE(fs::exists(pc.cDir.path() / "SUB" / "A.TXT")) << "N keeps them";
  EXPECT_TRUE(contains(shown, "C:\\>ATTRIB GO.BAT\nA    R     C:\\GO.BAT\n")) << shown;
  EXPECT_TRUE(contains(shown, "C:\\>DEL GO.BAT\nAccess denied - GO.BAT\n")) << shown;
  EXPECT_TRUE(fs::exists(pc.cDir.path() / "GO.BAT"));
  EXPECT_TRUE(fs::exists(pc.cDir.path() / "TWO.TXT"));
  EXPECT_TRUE(contains(shown, "REN NONE.TXT X.TXT\nDuplicate file name or file not found\n"))
      << shown;
  EXPECT_TRUE(contains(shown, "REN TWO.TXT SUB\\X.TXT\nInvalid parameter\n")) << shown;
  EXPECT_TRUE(contains(shown, "RD SUB\nInvalid path, not directory,\nor directory not empty\n"))
      << shown;
  EXPECT_FALSE(fs::exists(pc.cDir.path() / "EMPTY"));
  EXPECT_TRUE(contains(shown, "DEL NONE.TXT\nFile not found")) << shown;

  ShellMachine again;
  // The second machine takes over the tree as the first one left it, with SUB still full and INNER
  // inside it. The first has been switched off by now.
  fs::copy(pc.cDir.path(), again.cDir.path(), fs::copy_options::recursive);
  again.typist.enter("DEL SUB\\*.*");
  again.typist.enter("y");
  again.typist.enter("ATTRIB -R GO.BAT");
  again.typist.enter("DEL GO.BAT");
  // Commands are already queued, but nothing runs before again.run(), so these files are there in
  // time.
  writeHostFile(again.cDir.path() / "P" / "C.TXT", "c");
  writeHostFile(again.cDir.path() / "P" / "D.TXT", "d");
  again.typist.enter("DEL /P P\\*.*");
  // With /P each file is asked about by name and answered with one key, shown as a capital. The
  // question about a whole directory takes a line and shows it as typed, so the expected texts
  // have Y here and y there.
  again.typist.key(0x15, 'y');
  again.typist.key(0x31, 'n');
  again.run();
  EXPECT_FALSE(fs::exists(again.cDir.path() / "P" / "C.TXT"));
  EXPECT_TRUE(fs::exists(again.cDir.path() / "P" / "D.TXT"));
  EXPECT_TRUE(
      contains(again.screen(), "P\\C.TXT,    Delete (Y/N)?Y\nP\\D.TXT,    Delete (Y/N)?N\n"))
      << again.screen();
  EXPECT_TRUE(contains(again.screen(),
                       "C:\\>DEL SUB\\*.*\nAll files in directory will be deleted!\n"
                       "Are you sure (Y/N)?y\n"))
      << again.screen();
  EXPECT_FALSE(fs::exists(again.cDir.path() / "SUB" / "A.TXT"));
  EXPECT_FALSE(fs::exists(again.cDir.path() / "SUB" / "B.TXT"));
  EXPECT_TRUE(fs::is_directory(again.cDir.path() / "SUB" / "INNER")) << "DEL leaves directories";
  EXPECT_FALSE(fs::exists(again.cDir.path() / "GO.BAT")) << "-R made it deletable";
}

TEST(ShellFiles, DelStarDotStarTakesItsAnswerAsATypedLine) {
  ShellMachine pc;
  writeHostFile(pc.cDir.path() / "A" / "ONE.TXT", "1");
  pc.typist.enter("DEL A\\*.*");
  pc.typist.enter("");     // nothing: asked again
  pc.typist.enter("yes");  // not Y or N: asked again
  pc.typist.enter(" n ");  // blanks around the letter do not count
  pc.typist.enter("DEL A\\*.*");
  pc.typist.type("y");
  // Takes back the y, so the answer handed over is the single Y and not "yY".
  pc.typist.key(machine::scan::kBackspace);  // edited like any typed line
  pc.typist.enter("Y");
  pc.typist.enter("ECHO done");
  pc.run();
  const std::string shown = pc.screen();
  // The blank in front of the n is shown as typed; the one behind it is trimmed by the fixture.
  EXPECT_TRUE(
      contains(shown, "Are you sure (Y/N)?\nAre you sure (Y/N)?yes\nAre you sure (Y/N)? n\n"))
      << shown;
  EXPECT_TRUE(contains(shown, "Are you sure (Y/N)?Y\n\nC:\\>ECHO done\ndone\n"))
      << "the Enter belongs to the answer, no empty prompt follows" << shown;
  EXPECT_FALSE(fs::exists(pc.cDir.path() / "A" / "ONE.TXT"));
}

TEST(ShellFiles, CopyConMakesAFileFromTypedLines) {
  ShellMachine pc;
  pc.typist.enter("COPY CON GO.BAT");
  pc.typist.enter("@ECHO OFF");
  pc.typist.type("VORNA 2");
  pc.typist.key(0x40, 0);  // F6
  // The mark alone ends nothing: the line is handed over only on Enter. No line end is stored
  // after the mark, so the file stops right behind "VORNA 2", while the line before it keeps its
  // CR and LF.
  pc.typist.key(machine::scan::kEnter, 0x0D);
  pc.typist.enter("COPY CON HALF.TXT");
  pc.typist.type("never kept");
  // Comes in the middle of the first line, after the target has been named, so HALF.TXT must
  // either not be made yet or be removed.
  pc.typist.ctrlC();
  pc.run();
  EXPECT_EQ(readHostFile(pc.cDir.path() / "GO.BAT"), "@ECHO OFF\r\nVORNA 2");
  EXPECT_FALSE(fs::exists(pc.cDir.path() / "HALF.TXT")) << "Ctrl+C keeps nothing";
  EXPECT_TRUE(contains(pc.screen(), "        1 file(s) copied\n")) << pc.screen();
  EXPECT_TRUE(contains(pc.screen(), "\nVORNA 2^Z\n")) << "the mark echoes as ^Z";
}

TEST(ShellFiles, TheEndOfFileMarkShowsAsCaretZInTwoCells) {
  ShellMachine pc;
  // REM makes the line harmless to run, whatever the editing leaves in it.
  pc.typist.type("REM A");
  pc.typist.ctrl(0x2C);  // Ctrl+Z
  pc.typist.type("B");
  pc.typist.ctrl(0x2C);
  pc.typist.key(machine::scan::kBackspace);  // takes both cells of the last ^Z
  pc.typist.key(machine::scan::kEnter);
  pc.typist.type("REM X");
  pc.typist.ctrl(0x2C);
  pc.typist.type("Y");
  pc.typist.key(0x4B);  // Left, over Y
  pc.typist.key(0x4B);  // and over ^Z
  // "REM X^ZY" takes 8 cells, and two steps left bring the cursor from cell 8 to 7 and then to 5.
  // W fills cell 5, so Y has to be redrawn in cell 6 and the old cell 7 blanked, or a stray Y
  // would stay behind.
  pc.typist.type("W");  // overtypes the mark: the line is a cell shorter
  pc.typist.key(machine::scan::kEnter);
  pc.run();
  EXPECT_TRUE(contains(pc.screen(), "C:\\>REM A^ZB\n")) << pc.screen();
  EXPECT_TRUE(contains(pc.screen(), "C:\\>REM XWY\n")) << pc.screen();
}

TEST(ShellFiles, TypeConAndABareMoreReadTheKeyboardUntilCtrlZ) {
  ShellMachine pc;
  pc.typist.enter("TYPE CON");
  pc.typist.enter("first");
  pc.typist.type("last");
  pc.typist.ctrl(0x2C);
  pc.typist.key(machine::scan::kEnter);
  pc.typist.enter("MORE");
  pc.typist.enter("one");
  pc.typist.ctrl(0x2C);
  pc.typist.key(machine::scan::kEnter);
  pc.typist.enter("TYPE CON");
  pc.typist.type("dropped");
  pc.typist.ctrlC();
  pc.typist.enter("ECHO after");
  pc.run();
  const std::string shown = pc.screen();
  // TYPE prints each line as soon as it is entered, so typing and output alternate. Text before
  // the mark on its line still counts, hence "last".
  EXPECT_TRUE(contains(shown, "C:\\>TYPE CON\nfirst\nfirst\nlast^Z\nlast\n")) << shown;
  // MORE reads up to the mark before it prints, so its output follows all the typing. A mark alone
  // on a line adds nothing.
  EXPECT_TRUE(contains(shown, "C:\\>MORE\none\n^Z\none\n\nC:\\>")) << shown;
  EXPECT_TRUE(contains(shown, "C:\\>TYPE CON\ndropped^C\n")) << shown;
  EXPECT_TRUE(contains(shown, "C:\\>ECHO after\nafter\n")) << "Ctrl+C ends it" << shown;

  ShellMachine toFile;
  toFile.typist.enter("TYPE CON > NOTE.TXT");
  toFile.typist.enter("kept");
  toFile.typist.ctrl(0x2C);
  toFile.typist.key(machine::scan::kEnter);
  toFile.run();
  // Only the data goes to the file: neither the mark nor a second copy of the typing.
  EXPECT_EQ(readHostFile(toFile.cDir.path() / "NOTE.TXT"), "kept\r\n");
  EXPECT_TRUE(contains(toFile.screen(), "C:\\>TYPE CON > NOTE.TXT\nkept\n^Z\n"))
      << "the typing shows on the screen" << toFile.screen();
}

TEST(ShellFiles, TypeTellsMissingFromUnreadable) {
  ShellMachine pc;
  fs::create_directory(pc.cDir.path() / "SUB");
  writeHostFile(pc.cDir.path() / "LONG.TXT", std::string(30, 'x') + "\r\n");
  // Three failures with three messages: a directory cannot be read as a file, a name is missing
  // from a directory that exists, and the directory itself is missing. MORE is given its file as
  // an argument here, without a redirection sign.
  const std::string shown =
      typeLines(pc, {"TYPE SUB", "TYPE NONE.TXT", "TYPE NOPE\\X.TXT", "TYPE", "MORE LONG.TXT"});
  EXPECT_TRUE(contains(shown, "TYPE SUB\nAccess denied\n")) << shown;
  EXPECT_TRUE(contains(shown, "TYPE NONE.TXT\nFile not found\n")) << shown;
  EXPECT_TRUE(contains(shown, "TYPE NOPE\\X.TXT\nPath not found\n")) << shown;
  EXPECT_TRUE(contains(shown, "TYPE\nRequired parameter missing\n")) << shown;
  EXPECT_TRUE(contains(shown, "MORE LONG.TXT\n" + std::string(30, 'x') + "\n")) << shown;
}

TEST(ShellFiles, MorePausesAfterAScreen) {
  ShellMachine pc;
  std::string lines;
  // 30 lines are more than one screen but less than two: 24 before the pause and 6 after it, so
  // one key is enough.
  for (int i = 1; i <= 30; ++i) lines += "line " + std::to_string(i) + "\r\n";
  writeHostFile(pc.cDir.path() / "MANY.TXT", lines);
  pc.typist.enter("TYPE MANY.TXT | MORE");
  pc.typist.type(" ");
  pc.run();
  const std::string shown = pc.screen();
  EXPECT_TRUE(contains(shown, "line 24\n-- More --\nline 25\n")) << shown;
  EXPECT_TRUE(contains(shown, "line 30\n")) << shown;
  // Makes sure the directory is not empty; otherwise the loop below would pass without checking a
  // thing.
  EXPECT_TRUE(fs::directory_iterator(pc.cDir.path()) != fs::directory_iterator{});
  for (const auto& e : fs::directory_iterator(pc.cDir.path())) {
    EXPECT_EQ(e.path().filename(), "MANY.TXT") << "the pipe's file is gone";
  }
}

}  // namespace
