// The batch language: arguments, SHIFT, GOTO and labels, IF, FOR, %VAR%, CALL, and Ctrl+C
// stopping any batch, loops included.
#include "tests/machine/shell_fixture.h"

namespace {

using namespace shelltest;
using machine::ProgramLaunch;

// Fixture for the tests that run a batch file. The keys a test wants typed have to be queued on
// `pc.typist` before `runAutoexec`, because that call runs the machine to its end and returns what
// is left on the screen.
struct ShellBatch : ::testing::Test {
  ShellBatch() {
    // Ends with the code its tail names: "CODE 3".
    pc.m.programs().add({"CODE", 0x40, [](ProgramLaunch& l) {
                           machine::Memory& mem = l.machine.memory();
                           machine::Regs r;
                           // The command tail's text starts at PSP:81h with the blank after the
                           // program name, so 82h holds the digit. "CODE 3" gives '3' - '0' = 3
                           // and AX = 4C03h, which ends the program with code 3. One digit is
                           // read, so codes above 9 can't be asked for.
                           r.ax = uint16_t(0x4C00 | (mem.read8({l.psp, 0x82}) - '0'));
                           l.machine.interrupt(0x21, r);
                         }});
    // The registered body needs a file on the drive for the shell to find. The image carries the
    // name CODE inside it, and that name, not the file's, leads back to the body above.
    const auto image = machine::programImageFile("CODE");
    writeHostFile(pc.cDir.path() / "CODE.EXE", std::string(image.begin(), image.end()));
  }
  // Runs AUTOEXEC.BAT holding `lines`; the screen after it.
  std::string runAutoexec(const std::string& lines) {
    // With echo off the batch lines stay off the screen, so the expected texts below hold nothing
    // but output, messages and the closing prompt.
    writeHostFile(pc.cDir.path() / "AUTOEXEC.BAT", "@ECHO OFF\r\n" + lines);
    pc.run();
    return pc.screen();
  }
  ShellMachine pc;
};

TEST_F(ShellBatch, ArgumentsShiftLabelsAndConditions) {
  // ARGS.BAT has no ECHO OFF of its own; its lines stay unseen because the caller's setting
  // carries over. After SHIFT, %0 gives what was %1 ("one") and %1 gives "two".
  writeHostFile(pc.cDir.path() / "ARGS.BAT",
                "ECHO [%0] [%1] [%2] [%3]\r\nSHIFT\r\nECHO [%0] [%1]\r\n");
  writeHostFile(pc.cDir.path() / "FILE.TXT", "x");
  fs::create_directory(pc.cDir.path() / "SUB");
  // Comma and semicolon part arguments as blanks do. GOTO ignores case and whatever follows the
  // first word of a label. A path ending in NUL exists when its directory does. ERRORLEVEL n means
  // "n or more": after code 3, level 3 holds and level 4 does not. AUTOEXEC gets no arguments, so
  // "%1" compares equal to "" and the NOT makes that line silent.
  const std::string shown = runAutoexec(
      "CALL ARGS one,two;three\r\n"
      "GOTO skip\r\nECHO skipped\r\n:SKIP extra words\r\n"
      "IF EXIST FILE.TXT ECHO exists\r\nIF NOT EXIST NONE.TXT ECHO none\r\n"
      "IF EXIST NONE.TXT ECHO wrong\r\nIF EXIST C:\\SUB\\NUL ECHO sub\r\n"
      "IF EXIST C:\\NUL ECHO root\r\nIF EXIST NONE\\NUL ECHO wrong\r\n"
      "CODE 3\r\nIF ERRORLEVEL 3 ECHO level 3\r\nIF ERRORLEVEL 4 ECHO wrong\r\n"
      "IF NOT ERRORLEVEL 4 ECHO below 4\r\n"
      "SET WHO=world\r\nIF %WHO%==world ECHO hello %WHO% 100%%\r\n"
      "IF NOT \"%1\"==\"\" ECHO wrong\r\n"
      "FOR %%V IN (a b,c) DO ECHO item %%V\r\nFOR %%F IN (*.TXT) DO ECHO file %%F\r\n"
      "ECHO.\r\nECHO end\r\n");
  EXPECT_EQ(shown,
            "[ARGS] [one] [two] [three]\n[one] [two]\nexists\nnone\nsub\nroot\nlevel 3\nbelow 4\n"
            "hello world 100%\nitem a\nitem b\nitem c\nfile FILE.TXT\n\nend\n\nC:\\>");
}

TEST_F(ShellBatch, MistakesGiveDosMessages) {
  // The first four lines each report an error and let the batch go on; the FOR lacks its DO. A
  // missing label is different: it ends the batch, so the last ECHO leaves no trace.
  const std::string shown = runAutoexec(
      "IF ERRORLEVEL x ECHO y\r\nIF EXIST\r\nFOR %%V IN (a) ECHO %%V\r\nSET NOEQUALS\r\n"
      "GOTO nowhere\r\nECHO not reached\r\n");
  EXPECT_EQ(shown,
            "Syntax error\nSyntax error\nSyntax error\nSyntax error\nLabel not found\n\nC:\\>");
}

TEST_F(ShellBatch, CtrlCStopsABatchLoopAfterAskingAndNoKeepsItGoing) {
  // A.BAT hands over to B.BAT, which hands back: a loop no typed key is ever read in.
  writeHostFile(pc.cDir.path() / "A.BAT", "@ECHO OFF\r\nB\r\n");
  // Without CALL a batch name replaces the running batch instead of nesting, so the two can trade
  // places without end or growing depth.
  writeHostFile(pc.cDir.path() / "B.BAT", "@ECHO OFF\r\nA\r\n");
  pc.typist.enter("A");
  // The answers are queued between the two interruptions and are used in that order: the first
  // question gets N and the loop resumes, the second gets Y and the prompt returns for the last
  // command.
  pc.typist.ctrlCWhileBusy(200'000);
  pc.typist.key(0x31, 'n');  // go on
  pc.typist.ctrlCWhileBusy(200'000);
  pc.typist.key(0x15, 'y');  // stop
  pc.typist.enter("ECHO after");
  pc.run();
  const std::string shown = pc.screen();
  EXPECT_NE(
      shown.find("C:\\>A\n^C\nTerminate batch job (Y/N)? N\n^C\nTerminate batch job (Y/N)? Y\n"
                 "\nC:\\>ECHO after\nafter"),
      std::string::npos)
      << shown;
}

TEST_F(ShellBatch, CtrlCInAProgramRunByABatchEndsItAndAsks) {
  pc.m.programs().add({"WAITS", 0x40, [](ProgramLaunch& l) {
                         machine::Regs r;
                         r.setAh(0x08);  // character input, as DOS checks it for Ctrl+C
                         l.machine.interrupt(0x21, r);
                         r.ax = 0x4C05;
                         l.machine.interrupt(0x21, r);
                       }});
  const auto image = machine::programImageFile("WAITS");
  writeHostFile(pc.cDir.path() / "WAITS.EXE", std::string(image.begin(), image.end()));
  // Ctrl+C is waiting when WAITS asks for a character, so its exit with code 5 is not reached. The
  // 'y' then answers the batch question and ends the batch too.
  pc.typist.ctrlC();
  pc.typist.key(0x15, 'y');
  const std::string shown = runAutoexec("WAITS\r\nECHO not reached\r\n");
  EXPECT_EQ(shown, "^C\nTerminate batch job (Y/N)? Y\n\nC:\\>");
}

TEST_F(ShellBatch, ARealisticAutoexecBootsToItsPrompt) {
  fs::create_directories(pc.cDir.path() / "DOS");
  fs::create_directories(pc.cDir.path() / "TOOLS");
  const auto image = machine::programImageFile("CODE");
  // The same image under another name and outside the current directory: SHOWCODE is found through
  // PATH, yet runs the CODE body and returns 7.
  writeHostFile(pc.cDir.path() / "TOOLS" / "SHOWCODE.EXE", std::string(image.begin(), image.end()));
  const std::string shown = runAutoexec(
      "PROMPT $P$G\r\nPATH C:\\DOS;C:\\TOOLS\r\nSET TEMP=C:\\DOS\r\n"
      "IF NOT EXIST C:\\TOOLS\\SHOWCODE.EXE GOTO end\r\nSHOWCODE 7\r\n"
      "IF ERRORLEVEL 7 ECHO tools ran\r\n:end\r\nCD \\DOS\r\nSET\r\n");
  EXPECT_EQ(shown,
            "tools ran\nCOMSPEC=C:\\COMMAND.COM\nPROMPT=$P$G\nPATH=C:\\DOS;C:\\TOOLS\n"
            "TEMP=C:\\DOS\n\nC:\\DOS>");
}

}  // namespace

namespace {

using namespace shelltest;

TEST(ShellBreak, CtrlBreakThroughInt1BhStopsTheProgramAtItsNextDosCall) {
  ShellMachine pc;
  int printed = 0;
  // INT 1Bh itself returns to the program; the break takes effect in the DOS call after it. That
  // call does not come back, so `printed` is raised only if the program wrongly survives.
  pc.m.programs().add({"BREAKS", 0x40, [&printed](machine::ProgramLaunch& l) {
                         // What the BIOS does on Ctrl+Break, then console output.
                         l.machine.interrupt(0x1B, machine::Regs{});
                         machine::Regs r;
                         r.setAh(0x02);
                         r.setDl('x');
                         l.machine.interrupt(0x21, r);
                         ++printed;
                       }});
  const auto image = machine::programImageFile("BREAKS");
  writeHostFile(pc.cDir.path() / "BREAKS.EXE", std::string(image.begin(), image.end()));
  writeHostFile(pc.cDir.path() / "AUTOEXEC.BAT", "@ECHO OFF\r\nBREAKS\r\nECHO not reached\r\n");
  // N refuses to end the batch but does not revive the program, so the ECHO after BREAKS does run
  // here, whatever its text says.
  pc.typist.key(0x31, 'n');
  pc.run();
  EXPECT_EQ(printed, 0) << "the program ended inside the call";
  EXPECT_EQ(pc.screen(), "^C\nTerminate batch job (Y/N)? N\nnot reached\n\nC:\\>");
}

TEST(ShellBreak, AProgramStoppedByCtrlCLeavesNoVectorIntoItsFreedMemory) {
  ShellMachine pc;
  machine::FarPtr before{};
  pc.m.programs().add({"HOOKS", 0x40, [&before](machine::ProgramLaunch& l) {
                         machine::Machine& m = l.machine;
                         before = m.vector(0x1C);
                         // 10h paragraphs past the PSP is 256 bytes on, right behind it and inside
                         // the program's own block. Once that block is freed, a vector still
                         // pointing there would send the next tick into reused memory.
                         const machine::FarPtr tick =
                             m.placeCode({uint16_t(l.psp + 0x10), 0}, [](machine::Machine&) {});
                         m.setVector(0x1C, tick);
                         machine::Regs r;
                         r.setAh(0x08);  // Ctrl+C arrives here
                         m.interrupt(0x21, r);
                         m.setVector(0x1C, before);  // the unhooking it never gets to
                       }});
  const auto image = machine::programImageFile("HOOKS");
  writeHostFile(pc.cDir.path() / "HOOKS.EXE", std::string(image.begin(), image.end()));
  pc.typist.enter("HOOKS");
  pc.typist.ctrlC();
  pc.typist.enter("PAUSE");  // time passes and ticks run INT 1Ch
  pc.typist.type("x");
  pc.typist.enter("ECHO still running");
  pc.run();
  // The program was stopped before its own unhooking, so the old vector can only have been put
  // back by the system as the program ended.
  EXPECT_EQ(pc.m.vector(0x1C), before);
  EXPECT_TRUE(
      pc.screen().ends_with("^C\n\nC:\\>PAUSE\nPress any key to continue . . .\n\n"
                            "C:\\>ECHO still running\nstill running\n\nC:\\>"))
      << pc.screen();
}

TEST(ShellBreak, CtrlCStopsALongCommandAtThePrompt) {
  ShellMachine pc;
  // Enough files to keep DIR busy until the Ctrl+C arrives; with a short listing it could finish
  // first.
  for (int i = 0; i < 300; ++i)
    writeHostFile(pc.cDir.path() / ("F" + std::to_string(i) + ".TXT"), "");
  pc.typist.enter("DIR");
  pc.typist.ctrlCWhileBusy(2'000);
  pc.typist.enter("ECHO after");
  pc.run();
  const std::string shown = pc.screen();
  EXPECT_NE(shown.find("^C\n\nC:\\>ECHO after\nafter"), std::string::npos) << shown;
  // The count of files closes a full listing, so its absence shows that DIR was cut off and not
  // merely followed by ^C.
  EXPECT_EQ(shown.find("file(s)"), std::string::npos) << "the listing stopped" << shown;
}

TEST(ShellBadInput, OddLinesGetMessagesNeverACrashAndStayOnTheirDrive) {
  ShellMachine pc;
  TempDir outside;
  writeHostFile(outside.path() / "SECRET.TXT", "secret");
  const fs::path drive = pc.cDir.path();
  const char* lines[] = {"IF",
                         "FOR",
                         "FOR %V IN",
                         "GOTO",
                         "SHIFT",
                         "|",
                         "ECHO x |",
                         "> OUT.TXT",
                         "SET =x",
                         "%",
                         "COPY /Q A",
                         "REN A",
                         "RD",
                         "ATTRIB +Q",
                         "TYPE ..\\..\\..\\..\\etc\\passwd",
                         "COPY ..\\..\\..\\*.* C:\\",
                         "DEL ..\\..\\*.*",
                         "DIR \\\\host\\share",
                         "CD \\..\\..",
                         "ECHO x > ..\\..\\ESCAPE.TXT",
                         "MORE < ..\\..\\..\\etc\\passwd"};
  for (const char* line : lines) {
    pc.typist.enter(line);
    // The reply has to be queued straight after its DEL, or the question would swallow the next
    // line of the list.
    if (std::string(line).starts_with("DEL")) pc.typist.enter("n");  // all files? no
  }
  pc.typist.enter("ECHO still here");
  pc.run();
  // An answer to the last command shows that none of the lines before it ended the shell or left
  // it waiting for input.
  EXPECT_TRUE(pc.screen().ends_with("still here\n\nC:\\>")) << pc.screen();
  EXPECT_EQ(readHostFile(outside.path() / "SECRET.TXT"), "secret");
  EXPECT_FALSE(fs::exists(drive.parent_path() / "ESCAPE.TXT"));
  EXPECT_FALSE(pc.screen().find("root:") != std::string::npos) << "no host file was read";
}

}  // namespace
