// Running programs: the PSP and command tail, return codes, memory, residency and image files.
#include <algorithm>

#include "machine/dos/dos.h"
#include "tests/machine/dos_fixture.h"

namespace {

using namespace dostest;
using machine::ProgramLaunch;

// What a test program saw when it ran.
struct Seen {
  // Copied while the program runs, because its memory is given back when it ends and the tests
  // look at the values afterwards.
  uint16_t psp = 0, endSegment = 0, memoryTop = 0, parent = 0, codeSegment = 0;
  uint16_t ss = 0, sp = 0;
  uint16_t environment = 0;  // PSP:2Ch
  std::string tail;          // PSP:80h from the length byte through the CR
  std::string path;
  bool interruptsOn = false;
};

// Registers small built-in programs and writes an image file for each to drive C:, so that exec()
// finds them by path as DOS would. Each program stores what it saw in seen, in the order of the
// runs.
struct ExecTest : ::testing::Test {
  ExecTest() {
    auto record = [this](ProgramLaunch& l) {
      machine::Memory& mem = l.machine.memory();
      Seen s;
      s.psp = l.psp;
      s.endSegment = l.endSegment;
      s.memoryTop = mem.read16({l.psp, 2});
      s.parent = mem.read16({l.psp, 0x16});
      s.environment = mem.read16({l.psp, 0x2C});
      s.codeSegment = l.machine.cpu().codeSegment;
      s.ss = l.machine.cpu().ss;
      s.sp = l.machine.cpu().sp;
      const uint8_t length = mem.read8({l.psp, 0x80});
      // Two more bytes than the length says: the length byte itself and the closing CR.
      s.tail = pc.bytesAt({l.psp, 0x80}, size_t(length) + 2);
      s.path = l.path;
      s.interruptsOn = l.machine.interruptsEnabled();
      seen.push_back(s);
    };
    auto dosCall = [](machine::Machine& m, Regs r) { return m.interrupt(0x21, r); };
    add("TAIL", 0x40, [record, dosCall](ProgramLaunch& l) {
      record(l);
      Regs r;
      // Service 4Ch with 7 as the return code.
      r.ax = 0x4C07;
      dosCall(l.machine, r);
    });
    add("RETURNS", 0x40, [record](ProgramLaunch& l) {
      record(l);
      // Leaves code at the start of its image and simply returns, so a test can check that both
      // the code and the memory go away.
      l.machine.placeCode({uint16_t(l.psp + 0x10), 0}, [](machine::Machine&) {});
    });
    add("RESIDENT", 0x40, [=, this](ProgramLaunch& l) {
      record(l);
      machine::Machine& m = l.machine;
      // The PSP takes 10h paragraphs, so the image starts at psp + 10h.
      handler = {uint16_t(l.psp + 0x10), 0x0010};
      m.placeCode(handler, [this](machine::Machine&) { ++handlerCalls; });
      // The image runs up to psp + 50h, and only 30h paragraphs are kept below. This address is
      // therefore inside the program but outside what stays resident.
      beyond = {uint16_t(l.psp + 0x40), 0};
      m.placeCode(beyond, [](machine::Machine&) {});
      Regs r;
      // Service 25h points interrupt 60h at the handler in DS:DX.
      r.ax = 0x2560;
      r.ds = handler.segment;
      r.dx = handler.offset;
      dosCall(m, r);
      Regs tsr;
      tsr.ax = 0x3100;
      tsr.dx = 0x30;  // PSP and 20h paragraphs of the image
      dosCall(m, tsr);
    });
    add("OPENS", 0x40, [=, this](ProgramLaunch& l) {
      record(l);
      pc.put(kName, "C:\\TAIL.EXE");
      Regs r;
      r.ax = 0x3D00;
      r.ds = kName.segment;
      r.dx = kName.offset;
      dosCall(l.machine, r);  // never closed
    });
    add("PARENT", 0x40, [=, this](ProgramLaunch& l) {
      record(l);
      // Runs a second program while this one is still active and keeps the result for the test.
      childResult = exec("C:\\TAIL.EXE", " child");
    });
    // A000h paragraphs are 640 KB, all of conventional memory, so with its PSP this program can
    // never be loaded.
    add("HUGE", 0xA000, [record](ProgramLaunch& l) { record(l); });
    for (const char* name : {"TAIL", "RETURNS", "RESIDENT", "OPENS", "PARENT", "HUGE"}) {
      const auto image = machine::programImageFile(name);
      writeHostFile(pc.cDir.path() / (std::string(name) + ".EXE"),
                    std::string(image.begin(), image.end()));
    }
  }

  void add(const char* name, uint16_t paragraphs, std::function<void(ProgramLaunch&)> main) {
    pc.m.programs().add({name, paragraphs, std::move(main)});
  }

  // INT 21h 4Bh with the tail characters given (the length byte and CR are added).
  Regs exec(const std::string& path, const std::string& tail) {
    // The path, the tail and the parameter block have 100h bytes each in the scratch segment, so a
    // tail of 130 characters with its length byte and CR still fits.
    const FarPtr program{kScratch, 0x0400};
    const FarPtr tailAt{kScratch, 0x0500};
    const FarPtr block{kScratch, 0x0600};
    pc.put(program, path);
    machine::Memory& mem = pc.m.memory();
    mem.write8(tailAt, uint8_t(tail.size()));
    mem.copyIn(tailAt.plus(1), tail.data(), tail.size());
    mem.write8(tailAt.plus(uint16_t(1 + tail.size())), 0x0D);
    // An environment segment of 0 asks DOS to hand the child a copy of the caller's environment.
    mem.write16(block, 0);
    mem.writeFar(block.plus(2), tailAt);
    Regs r;
    r.ax = 0x4B00;
    r.ds = program.segment;
    r.dx = program.offset;
    r.es = block.segment;
    r.bx = block.offset;
    return pc.dos(r);
  }

  // Service 4Dh returns the code in AL and the way the program ended in AH, where 0 is a normal
  // end and 3 a resident one.
  uint16_t returnCode() {
    Regs r;
    r.setAh(0x4D);
    return pc.dos(r).ax;
  }

  DosMachine pc;
  std::vector<Seen> seen;
  FarPtr handler{}, beyond{};
  int handlerCalls = 0;
  Regs childResult;
};

TEST_F(ExecTest, CommandTailAndPspAreAsDosGivesThem) {
  // Remembered because running a program must give the caller its stack and code segment back.
  const uint16_t ss = pc.m.cpu().ss, sp = pc.m.cpu().sp, code = pc.m.cpu().codeSegment;
  const Regs r = exec("C:\\tail.exe", " 2  x ");
  ASSERT_FALSE(r.carry());
  ASSERT_EQ(seen.size(), 1u);
  const Seen& s = seen[0];
  // The tail has six characters, blanks included; with the length byte and the CR that makes 8
  // bytes.
  EXPECT_EQ(s.tail, std::string("\x06 2  x \r", 8));
  EXPECT_EQ(s.path, "C:\\TAIL.EXE");
  EXPECT_EQ(s.endSegment, s.psp + 0x10 + 0x40);
  EXPECT_EQ(s.memoryTop, 0xA000) << "the rest of 640 KB is its block";
  EXPECT_EQ(s.codeSegment, s.psp + 0x10);
  // Compared as linear addresses, since different pairs of SS and SP can name the same place.
  EXPECT_EQ(uint32_t(s.ss) * 16 + s.sp, uint32_t(s.endSegment) * 16)
      << "the stack starts at the end of the image";
  EXPECT_TRUE(s.interruptsOn);
  // The bytes in memory are CDh 20h, read here as a little-endian word.
  EXPECT_EQ(pc.m.memory().read16({s.psp, 0}), 0x20CD) << "INT 20h at PSP:0";
  EXPECT_EQ(returnCode(), 0x0007);
  EXPECT_EQ(returnCode(), 0x0000) << "the code is handed out once";
  EXPECT_EQ(pc.m.cpu().ss, ss);
  EXPECT_EQ(pc.m.cpu().sp, sp);
  EXPECT_EQ(pc.m.cpu().codeSegment, code);
}

TEST_F(ExecTest, LongTailsAreCutTo126Characters) {
  // The tail area of the PSP has 128 bytes, so the length byte and the CR leave room for 126
  // characters. The stored length becomes 7Eh to match.
  exec("TAIL.EXE", std::string(130, 'a'));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].tail, "\x7E" + std::string(126, 'a') + "\r");
}

TEST_F(ExecTest, MemoryAndCodeOfAnEndedProgramAreFreed) {
  exec("RETURNS.EXE", "");
  exec("RETURNS.EXE", "");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].psp, seen[1].psp) << "the second run gets the same memory";
  EXPECT_FALSE(pc.m.hasCodeAt({uint16_t(seen[0].psp + 0x10), 0}));
  EXPECT_EQ(returnCode(), 0) << "returning from main ends with code 0";
  // With everything freed, the next program would load where the first one did.
  EXPECT_EQ(pc.system.dos.nextProgramSegment(), seen[0].environment)
      << "the environment block comes first, then the PSP";
  EXPECT_LT(seen[0].environment, seen[0].psp);
}

TEST_F(ExecTest, ResidentProgramKeepsItsParagraphsAndItsCodeThere) {
  ASSERT_FALSE(exec("RESIDENT.EXE", "").carry());
  EXPECT_EQ(returnCode(), 0x0300) << "ended resident";
  const uint16_t psp = seen[0].psp;
  EXPECT_TRUE(pc.m.hasCodeAt(handler));
  EXPECT_FALSE(pc.m.hasCodeAt(beyond)) << "code past the kept paragraphs goes";
  // The program has already ended, so this works only if both the vector and the code in the kept
  // paragraphs outlived it.
  pc.m.interrupt(0x60, Regs{});
  EXPECT_EQ(handlerCalls, 1) << "its handler still runs";
  exec("TAIL.EXE", "");
  EXPECT_EQ(seen[1].environment, psp + 0x30) << "the next program loads above it";
  EXPECT_EQ(seen[1].memoryTop, 0xA000);
}

TEST_F(ExecTest, FilesAProgramLeavesOpenAreClosed) {
  // Listing the directory opens a descriptor of its own, but it does so in both counts and cancels
  // out.
  auto openFds = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
  };
  const auto before = openFds();
  ASSERT_FALSE(exec("OPENS.EXE", "").carry());
  EXPECT_EQ(openFds(), before);
}

TEST_F(ExecTest, AProgramHoldingAllMemoryCannotRunAnother) {
  ASSERT_FALSE(exec("PARENT.EXE", "").carry());
  // Only the parent was recorded, so the child was refused before its code ran.
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_TRUE(childResult.carry());
  EXPECT_EQ(childResult.ax, 8) << "as on DOS, its block is all the memory there is";
}

TEST_F(ExecTest, ImageFilesThatNameNoBuiltInProgramAreRefused) {
  // A well-formed image whose name was never registered, unlike the damaged and the empty file,
  // yet all three give the same error.
  const auto unknown = machine::programImageFile("NOSUCH");
  writeHostFile(pc.cDir.path() / "UNKNOWN.EXE", std::string(unknown.begin(), unknown.end()));
  writeHostFile(pc.cDir.path() / "DAMAGED.EXE", "MZ\x90\x00 not an image of this machine");
  writeHostFile(pc.cDir.path() / "EMPTY.EXE", "");
  fs::create_directory(pc.cDir.path() / "DIR.EXE");
  struct Case {
    const char* path;
    uint16_t error;
  };
  // The errors are 0Bh for a bad format, 2 for a missing file, 3 for a missing path, 5 for a
  // directory and 8 for too little memory.
  for (const Case c :
       {Case{"UNKNOWN.EXE", 0x0B}, Case{"DAMAGED.EXE", 0x0B}, Case{"EMPTY.EXE", 0x0B},
        Case{"MISSING.EXE", 2}, Case{"NODIR\\X.EXE", 3}, Case{"DIR.EXE", 5}, Case{"HUGE.EXE", 8}}) {
    EXPECT_EQ(DosMachine::err(exec(c.path, "")), c.error) << c.path;
  }
  // Each refusal has to come before any program code runs.
  EXPECT_TRUE(seen.empty());
}

}  // namespace
