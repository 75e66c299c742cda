// The shell runs programs and batch files: AUTOEXEC.BAT, command tails, .EXE before .BAT.
#include "tests/machine/shell_fixture.h"

namespace {

using namespace shelltest;
using machine::ProgramLaunch;

struct ShellPrograms : ::testing::Test {
  ShellPrograms() {
    // Records what the shell handed over. The byte at PSP offset 80h is the tail's length and the
    // text starts at 81h, so "TAIL 2" gives length 2 and the string " 2", leading space included.
    // Copying by that length keeps the bytes after the tail out of the comparison.
    pc.m.programs().add({"TAIL", 0x40, [this](ProgramLaunch& l) {
                           machine::Memory& mem = l.machine.memory();
                           const uint8_t n = mem.read8({l.psp, 0x80});
                           std::string tail(n, '\0');
                           mem.copyOut(tail.data(), {l.psp, 0x81}, n);
                           tails.push_back(tail);
                           paths.push_back(l.path);
                         }});
    // Sets mode 13h and then mode 3. The program leaves a text screen behind, but one that the
    // mode sets have emptied.
    pc.m.programs().add({"GRAPHIC", 0x40, [](ProgramLaunch& l) {
                           machine::Regs r;
                           r.ax = 0x0013;
                           l.machine.interrupt(0x10, r);
                           r.ax = 0x0003;
                           l.machine.interrupt(0x10, r);
                         }});
    install("TAIL.EXE", "TAIL");
    install("GRAPHIC.EXE", "GRAPHIC");
  }
  // Puts a program image into the host directory behind C:. The file name and the registered
  // program name are separate, so SUB/TAIL.EXE can start the same TAIL as the copy in the root. A
  // subdirectory in the name must exist before the call.
  void install(const std::string& file, const char* program) {
    const auto image = machine::programImageFile(program);
    writeHostFile(pc.cDir.path() / file, std::string(image.begin(), image.end()));
  }

  ShellMachine pc;
  std::vector<std::string> tails, paths;
};

TEST_F(ShellPrograms, AutoexecRunsAtBootLineByLine) {
  // The blank line, the label and the REM line must print nothing, and the @ hides the ECHO OFF
  // line itself, so Welcome is the only output before the prompt.
  writeHostFile(pc.cDir.path() / "AUTOEXEC.BAT",
                "@ECHO OFF\r\nECHO Welcome\r\n\r\n:label\r\nREM nothing\r\nTAIL 2\r\n");
  pc.run();
  EXPECT_EQ(pc.screen(), "Welcome\n\nC:\\>");
  EXPECT_EQ(tails, (std::vector<std::string>{" 2"}));
}

TEST_F(ShellPrograms, EchoedBatchLinesShowPromptAndCommand) {
  writeHostFile(pc.cDir.path() / "AUTOEXEC.BAT", "echo one\r\n@echo two\r\nver\r\n");
  pc.run();
  // With echo on, a command line appears after an empty line and the prompt. The @ hides just its
  // own line, so "two" follows "one" directly and ver is shown with a prompt again.
  EXPECT_EQ(pc.screen(),
            "\nC:\\>echo one\none\ntwo\n\nC:\\>ver\n\nvornapc DOS Version 5.00\n\nC:\\>");
}

TEST_F(ShellPrograms, TheBootCommandRunsInsteadOfAutoexec) {
  // AUTOEXEC.BAT is there with its own output, so a screen without "autoexec" shows that the boot
  // command replaced it and did not run beside it.
  writeHostFile(pc.cDir.path() / "AUTOEXEC.BAT", "ECHO autoexec\r\n");
  pc.system.dos.setBootCommand("ECHO booted");
  pc.run();
  EXPECT_EQ(pc.screen(), "booted\n\nC:\\>");
}

TEST_F(ShellPrograms, CommandTailIsEverythingAfterTheNameExactly) {
  fs::create_directory(pc.cDir.path() / "SUB");
  install("SUB/TAIL.EXE", "TAIL");
  writeHostFile(pc.cDir.path() / "TAIL.BAT", "ECHO the batch file\r\n");
  pc.typist.enter("TAIL 2");
  pc.typist.enter("tail.exe  2 x  ");
  pc.typist.enter("  C:\\SUB\\TAIL/switch");
  pc.typist.enter("TAIL");
  pc.typist.enter("TAIL.BAT");
  pc.run();
  // The tail starts at the first character that is not part of the name. That may be a blank or
  // the slash of /switch, and trailing blanks stay. Blanks before the command are dropped. The
  // fifth command names TAIL.BAT outright and so adds no entry here.
  EXPECT_EQ(tails, (std::vector<std::string>{" 2", "  2 x  ", "/switch", ""}));
  EXPECT_EQ(paths, (std::vector<std::string>{"C:\\TAIL.EXE", "C:\\TAIL.EXE", "C:\\SUB\\TAIL.EXE",
                                             "C:\\TAIL.EXE"}))
      << ".EXE comes before .BAT";
  EXPECT_NE(pc.screen().find("the batch file"), std::string::npos);
}

TEST_F(ShellPrograms, CallReturnsAndAPlainBatchNameHandsOver) {
  // CALL comes back to the line after it, so "back" appears. THIRD without CALL does not come
  // back, and the last ECHO is never reached. ECHO OFF also holds inside both other files, as none
  // of their lines are echoed.
  writeHostFile(pc.cDir.path() / "AUTOEXEC.BAT",
                "@ECHO OFF\r\nCALL SECOND\r\nECHO back\r\nTHIRD\r\nECHO never\r\n");
  writeHostFile(pc.cDir.path() / "SECOND.BAT", "ECHO in second\r\n");
  writeHostFile(pc.cDir.path() / "THIRD.BAT", "ECHO in third\r\n");
  pc.run();
  EXPECT_EQ(pc.screen(), "in second\nback\nin third\n\nC:\\>");
}

TEST_F(ShellPrograms, ABatchFileThatChangesWhileItRunsGoesOnWithTheNewText) {
  pc.m.programs().add({"REWRITE", 0x40, [this](ProgramLaunch&) {
                         // The new text is the same as the old up to the end of the REWRITE line,
                         // 20 bytes in both, so the place where the batch file goes on means the
                         // same in either version.
                         writeHostFile(pc.cDir.path() / "AUTOEXEC.BAT",
                                       "@ECHO OFF\r\nREWRITE\r\nECHO new line\r\n");
                       }});
  install("REWRITE.EXE", "REWRITE");
  writeHostFile(pc.cDir.path() / "AUTOEXEC.BAT", "@ECHO OFF\r\nREWRITE\r\nECHO old line\r\n");
  pc.run();
  EXPECT_EQ(pc.screen(), "new line\n\nC:\\>");
}

TEST_F(ShellPrograms, ImageFilesThatAreNoProgramGiveAClearMessage) {
  // This image is well formed but names a program that was never registered, unlike the next two
  // files, which are not images of this PC at all. All three must end in the same message.
  const auto unknown = machine::programImageFile("NOSUCH");
  writeHostFile(pc.cDir.path() / "UNKNOWN.EXE", std::string(unknown.begin(), unknown.end()));
  writeHostFile(pc.cDir.path() / "DAMAGED.EXE", "garbage");
  // A DOS program of someone else's: an MZ header (one page, two header paragraphs) and code.
  std::string foreign("MZ\x00\x01\x01\x00\x00\x00\x02\x00", 10);
  // The header above needs its explicit length of 10 because it contains zero bytes. The rest is
  // filled with 90h, the NOP instruction.
  foreign.resize(256, '\x90');
  writeHostFile(pc.cDir.path() / "FOREIGN.EXE", foreign);
  pc.typist.enter("UNKNOWN");
  pc.typist.enter("DAMAGED");
  pc.typist.enter("FOREIGN");
  pc.typist.enter("ECHO still here");
  pc.run();
  const std::string shown = pc.screen();
  EXPECT_NE(shown.find("Cannot run UNKNOWN.EXE: not a program image of this PC"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("Cannot run DAMAGED.EXE: not a program image of this PC"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("Cannot run FOREIGN.EXE: not a program image of this PC"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("still here"), std::string::npos);
}

TEST_F(ShellPrograms, AfterAProgramEndsThePromptIsUsableAgain) {
  pc.typist.enter("GRAPHIC");
  pc.typist.enter("ECHO back");
  pc.run();
  // The mode set cleared the screen and homed the cursor; the shell goes on from there.
  EXPECT_EQ(pc.screen(), "\nC:\\>ECHO back\nback\n\nC:\\>");
  EXPECT_EQ(pc.m.memory().read8(machine::bda::kVideoMode), 3);
}

}  // namespace
