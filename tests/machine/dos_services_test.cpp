// Console output, vectors, version and the disk calls that file operations make.
#include <vector>

#include "tests/machine/dos_fixture.h"

namespace {

using namespace dostest;

// Calls DOS services through register sets and the fixture's helpers, then checks what a program
// would see: text cells at B800, vectors, returned registers and the interrupt flag. Two of the
// tests hook a vector with placed code to watch what happens while a DOS call runs. textRow takes
// the character bytes at the even offsets and cuts trailing blanks; an all-blank row gives ""
// because npos + 1 is 0.
std::string textRow(machine::Machine& m, int row) {
  std::string s;
  for (int c = 0; c < 80; ++c)
    s.push_back(char(m.memory().read8({0xB800, uint16_t((row * 80 + c) * 2)})));
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

TEST(DosServices, DisplayStringWritesBytesUpToTheDollarThroughTheTeletype) {
  DosMachine pc;
  // The leading line feed leaves row 0 blank. Delay fills columns 0 to 4, so the tab leaves three
  // blanks.
  pc.put(kBuffer, "\nScreenSaver loaded.\n\rDelay\t2 min.$not this");
  Regs r;
  r.setAh(0x09);
  r.ds = kBuffer.segment;
  r.dx = kBuffer.offset;
  pc.dos(r);
  EXPECT_EQ(textRow(pc.m, 0), "");
  EXPECT_EQ(textRow(pc.m, 1), "ScreenSaver loaded.");
  EXPECT_EQ(textRow(pc.m, 2), "Delay   2 min.") << "a tab goes to the next multiple of 8";
  Regs c;
  c.setAh(0x02);
  c.setDl('!');
  pc.dos(c);
  EXPECT_EQ(textRow(pc.m, 2), "Delay   2 min.!");
}

TEST(DosServices, VectorsVersionAndProgramSegment) {
  DosMachine pc;
  Regs set;
  // AH=25h sets the vector named in AL from DS:DX; AH=35h reads it back into ES:BX.
  set.ax = 0x2564;
  set.ds = 0x0016;
  set.dx = 0x0016;
  pc.dos(set);
  EXPECT_EQ(pc.m.vector(0x64), (FarPtr{0x0016, 0x0016}));
  Regs get;
  get.ax = 0x3564;
  get = pc.dos(get);
  EXPECT_EQ(get.es, 0x0016);
  EXPECT_EQ(get.bx, 0x0016);
  Regs version;
  version.setAh(0x30);
  EXPECT_EQ(pc.dos(version).ax, 0x0005) << "5.0";
}

TEST(DosServices, ServicesRunWithInterruptsEnabledSoTicksComeDuringThem) {
  DosMachine pc;
  int ticks = 0;
  pc.m.setVector(0x1C, pc.m.placeCode({0x5000, 0}, [&](machine::Machine&) { ++ticks; }));
  // With interrupts off, the overdue ticks stay pending until the DOS call itself lets them in.
  pc.m.cli();
  pc.m.clock().advance(3 * machine::kTickCounts);  // ticks are due
  pc.open("ANY.TXT");
  EXPECT_GT(ticks, 0);
  EXPECT_FALSE(pc.m.interruptsEnabled()) << "the caller's flag comes back";
}

TEST(DosServices, EveryFileOperationCallsTheDiskInterruptFirst) {
  DosMachine pc;
  fs::create_directory(pc.cDir.path() / "SUB");
  std::vector<uint8_t> calls;
  bool fileExistedAtCall = false;
  const FarPtr previous = pc.m.vector(0x13);
  pc.m.setVector(0x13, pc.m.placeCode({0x5000, 0}, [&](machine::Machine& m) {
    calls.push_back(m.regs().ah());
    fileExistedAtCall = fs::exists(pc.cDir.path() / "NEW.TXT");
    // Jumping keeps the caller's frame, so the old handler serves the call and returns straight to
    // DOS.
    m.farJump(previous);
  }));
  struct Case {
    const char* what;
    std::function<Regs()> call;
    // AH expected at INT 13h: 02h reads sectors, 03h writes them.
    uint8_t function;
  };
  uint16_t handle = 0;
  // Order matters: create fills handle for the next four cases, rename leaves OLD.TXT for the two
  // after it, and DIR is removed by its path from the root because the case before has moved into
  // SUB.
  const Case cases[] = {
      {"create",
       [&] {
         Regs r = pc.create("NEW.TXT");
         handle = r.ax;
         return r;
       },
       0x03},
      {"write", [&] { return pc.write(handle, "data"); }, 0x03},
      {"seek", [&] { return pc.seek(handle, 0, 0); }, 0x02},
      {"read", [&] { return pc.read(handle, 4); }, 0x02},
      {"close", [&] { return pc.close(handle); }, 0x03},
      {"open", [&] { return pc.open("NEW.TXT"); }, 0x02},
      {"find first", [&] { return pc.pathCall(0x4E, "*.*", 0, 0); }, 0x02},
      {"rename", [&] { return pc.rename("NEW.TXT", "OLD.TXT"); }, 0x03},
      {"attributes", [&] { return pc.pathCall(0x43, "OLD.TXT", 0); }, 0x02},
      {"delete", [&] { return pc.pathCall(0x41, "OLD.TXT"); }, 0x03},
      {"make directory", [&] { return pc.pathCall(0x39, "DIR"); }, 0x03},
      {"change directory", [&] { return pc.pathCall(0x3B, "SUB"); }, 0x02},
      {"remove directory", [&] { return pc.pathCall(0x3A, "\\DIR"); }, 0x03},
      {"free space",
       [&] {
         Regs r;
         r.setAh(0x36);
         return pc.dos(r);
       },
       0x02},
  };
  for (const Case& c : cases) {
    calls.clear();
    const Regs r = c.call();
    EXPECT_FALSE(r.carry()) << c.what;
    // Stops the test when no call came, since calls[0] is read next.
    ASSERT_EQ(calls.size(), 1u) << c.what;
    EXPECT_EQ(calls[0], c.function) << c.what;
    if (std::string(c.what) == "create") {
      EXPECT_FALSE(fileExistedAtCall) << "the disk call comes before the work";
    }
  }
}

}  // namespace
