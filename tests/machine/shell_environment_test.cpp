// The environment every program gets, PATH, PROMPT, redirection and pipes, DATE, TIME and MEM.
#include "tests/machine/shell_fixture.h"

namespace {

using namespace shelltest;
using machine::ProgramLaunch;
using machine::Regs;

// The fixture puts three small programs on drive C, and the tests run them by name to see what the
// shell hands over: environment, search path, redirected output and resident memory. Each program
// is a lambda registered with the machine plus an image file on the host drive. ENV leaves its
// copy in the fixture's environment string, SAY and TSR act through interrupt 21h. As the typist
// is fed before run(), an answer to a question is queued right after the command that asks it.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct ShellEnvironment : ::testing::Test {
  ShellEnvironment() {
    // Copies its environment block: the strings, then (after the word 1) its own path.
    add("ENV", [this](ProgramLaunch& l) {
      const machine::Memory& mem = l.machine.memory();
      // Offset 2Ch of the program segment prefix holds the segment of the environment block.
      const uint16_t segment = mem.read16({l.psp, 0x2C});
      environment.clear();
      for (uint16_t i = 0; i < 1024; ++i) environment.push_back(char(mem.read8({segment, i})));
    });
    // Prints through the character functions, as the package's programs do.
    add("SAY", [](ProgramLaunch& l) {
      machine::Memory& mem = l.machine.memory();
      const char text[] = "said through DOS\r\n$";
      // 10h paragraphs are 100h bytes, so the text lies just behind the prefix. Function 09h
      // prints up to the $ and does not show it.
      mem.copyIn({uint16_t(l.psp + 0x10), 0}, text, sizeof text);
      Regs r;
      r.setAh(0x09);
      r.ds = uint16_t(l.psp + 0x10);
      r.dx = 0;
      l.machine.interrupt(0x21, r);
      r.setAh(0x02);
      r.setDl('!');
      l.machine.interrupt(0x21, r);
    });
    // Stays resident with 1C0h paragraphs (7 KiB).
    add("TSR", [](ProgramLaunch& l) {
      Regs r;
      // Function 31h with exit code 0; DX is the size to keep, in paragraphs.
      r.ax = 0x3100;
      r.dx = 0x1C0;
      l.machine.interrupt(0x21, r);
    });
  }
  // Both halves are needed: the shell looks for the file, and the registered main is what runs.
  void add(const char* name, std::function<void(ProgramLaunch&)> main) {
    pc.m.programs().add({name, 0x200, std::move(main)});
    const auto image = machine::programImageFile(name);
    writeHostFile(pc.cDir.path() / (std::string(name) + ".EXE"),
                  std::string(image.begin(), image.end()));
  }
  ShellMachine pc;
  std::string environment;
};

TEST_F(ShellEnvironment, EveryProgramGetsTheShellsVariablesAndItsOwnPath) {
  pc.typist.enter("SET VORNA=tubes");
  pc.typist.enter("set lower=Case Kept");
  pc.typist.enter("ENV");
  pc.run();
  // The lengths are given because the text holds zero bytes, at which a plain literal would end.
  // COMSPEC takes 23 bytes with its zero, VORNA 12 and LOWER 16, and one more zero closes the
  // block: 52. SET raises the name to capitals and leaves the value alone.
  const std::string expected =
      std::string("COMSPEC=C:\\COMMAND.COM\0VORNA=tubes\0LOWER=Case Kept\0\0", 52) +
      std::string("\x01\0C:\\ENV.EXE\0", 13);
  EXPECT_EQ(environment.substr(0, expected.size()), expected);
}

TEST_F(ShellEnvironment, PathFindsProgramsAndSetPathPromptShowAndChangeIt) {
  fs::create_directories(pc.cDir.path() / "TOOLS");
  fs::create_directories(pc.cDir.path() / "WORK");
  // From WORK the program can now be reached through PATH alone, so the first SAY must fail.
  fs::rename(pc.cDir.path() / "SAY.EXE", pc.cDir.path() / "TOOLS" / "SAY.EXE");
  pc.typist.enter("CD WORK");
  pc.typist.enter("SAY");
  // The first directory does not exist and has to be passed over.
  pc.typist.enter("PATH c:\\none;C:\\TOOLS");
  pc.typist.enter("SAY");
  pc.typist.enter("PATH");
  pc.typist.enter("PATH ;");
  pc.typist.enter("PATH");
  // Gives the date, a blank, <, | and a new row, then the drive letter, >, = and $.
  pc.typist.enter("PROMPT $D $L$B$_$N$G$Q$$");
  pc.typist.enter("PROMPT");
  pc.run();
  const std::string shown = pc.screen();
  EXPECT_TRUE(contains(shown, "C:\\WORK>SAY\nBad command or file name\n")) << shown;
  EXPECT_TRUE(contains(shown, "C:\\WORK>SAY\nsaid through DOS\n!")) << shown;
  EXPECT_TRUE(contains(shown, "C:\\WORK>PATH\nPATH=C:\\NONE;C:\\TOOLS\n")) << shown;
  EXPECT_TRUE(contains(shown, "C:\\WORK>PATH\nNo Path\n")) << shown;
  EXPECT_TRUE(contains(shown, "Mon 01-03-1994 <|\nC>=$PROMPT\n\nC:\\WORK>"))
      << "PROMPT alone goes back to $P$G" << shown;
}

TEST_F(ShellEnvironment, RedirectionTakesTheShellsAndProgramsOutput) {
  // The blank before a redirection sign belongs to the text: "first" ends without one, "second "
  // keeps it in the file. On the screen the fixture trims it.
  pc.typist.enter("ECHO first> OUT.TXT");
  pc.typist.enter("ECHO second >>OUT.TXT");
  pc.typist.enter("SAY >> OUT.TXT");
  pc.typist.enter("SAY > NUL");
  // The output file is made before DIR runs, so LIST.TXT lists itself.
  pc.typist.enter("DIR /W > LIST.TXT");
  pc.typist.enter("MORE < OUT.TXT");
  pc.typist.enter("ECHO x > Q:\\NO.TXT");
  pc.typist.enter("ECHO x >");
  pc.run();
  EXPECT_EQ(readHostFile(pc.cDir.path() / "OUT.TXT"), "first\r\nsecond \r\nsaid through DOS\r\n!");
  EXPECT_TRUE(
      contains(readHostFile(pc.cDir.path() / "LIST.TXT"),
               "ENV.EXE         LIST.TXT        OUT.TXT         SAY.EXE         TSR.EXE\r\n"))
      << readHostFile(pc.cDir.path() / "LIST.TXT");
  const std::string shown = pc.screen();
  EXPECT_TRUE(contains(shown,
                       "C:\\>SAY > NUL\n\nC:\\>DIR /W > LIST.TXT\n\nC:\\>MORE < OUT.TXT\n"
                       "first\nsecond\nsaid through DOS\n!"))
      << shown;
  EXPECT_TRUE(contains(shown, "C:\\>ECHO x > Q:\\NO.TXT\nFile creation error\n")) << shown;
  EXPECT_TRUE(contains(shown, "C:\\>ECHO x >\nSyntax error\n")) << shown;
}

TEST_F(ShellEnvironment, MemListsResidentProgramsWithTheirSizes) {
  pc.typist.enter("TSR");
  pc.typist.enter("MEM");
  pc.run();
  // Sizes stand in bytes, KiB and hexadecimal: (1C0h + 3) * 16 = 451 * 16 = 7216 = 1C30h.
  const std::string shown = pc.screen();
  // The resident program keeps 1C0h paragraphs and its environment block (three paragraphs).
  EXPECT_TRUE(contains(shown, "  TSR                 7216      (  7.0K)          1C30")) << shown;
  EXPECT_TRUE(contains(shown, "  MSDOS              16384      ( 16.0K)          4000")) << shown;
  EXPECT_TRUE(contains(shown, "    655360 bytes total conventional memory")) << shown;
}

TEST_F(ShellEnvironment, DateAndTimeShowAndSetTheMachineClock) {
  pc.typist.enter("DATE");
  // An empty answer keeps the date. Without it the next command would be read as the answer.
  pc.typist.enter("");
  pc.typist.enter("DATE 13-45-93");
  pc.typist.enter("12-24-93");
  pc.typist.enter("DATE");
  pc.typist.enter("");
  pc.typist.enter("TIME 10:30p");
  pc.typist.enter("TIME");
  pc.typist.enter("");
  pc.typist.enter("TIME 25:00");
  pc.typist.enter("12:60");
  pc.typist.enter("");
  pc.run();
  const std::string shown = pc.screen();
  EXPECT_TRUE(
      contains(shown, "C:\\>DATE\nCurrent date is Mon 01-03-1994\nEnter new date (mm-dd-yy):\n"))
      << shown;
  EXPECT_TRUE(contains(shown, "Invalid date\nEnter new date (mm-dd-yy): 12-24-93\n")) << shown;
  EXPECT_TRUE(contains(shown, "Current date is Fri 12-24-1993\n")) << shown;
  // The seconds are left out, since the clock runs on between setting and showing.
  EXPECT_TRUE(contains(shown, "Current time is 10:30:")) << shown;
  EXPECT_TRUE(contains(shown, "p\nEnter new time:\n")) << shown;
  EXPECT_TRUE(contains(shown,
                       "C:\\>TIME 25:00\nInvalid time\nEnter new time: 12:60\nInvalid time\n"
                       "Enter new time:\n\nC:\\>"))
      << "asked again until an empty answer" << shown;
}

}  // namespace
