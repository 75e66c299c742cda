// writeGoBat on a disk that fills up: DOS writes less and reports no error, so the setup
// brings up the file error screen itself rather than show "Saved in GO.BAT" over a short file.
#include "setup/go_bat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "machine/dos/dos.h"
#include "platform/services.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_program.h"

namespace {

// The setup on a machine whose C: (the current drive) has room for `room` more bytes: a
// write beyond it is cut short, as DOS does on a full disk, without an error.
struct SetupOnSmallDisk {
  explicit SetupOnSmallDisk(uint32_t room)
      : room(room), t(0x1000, test::virtualClock(), [this](machine::Dos& dos) {
          machine::DriveConfig c;
          c.letter = 'C';
          c.hostDirectory = dir.path();
          dos.addDrive(c);
        }) {
    machine::Machine& m = t.m;
    const machine::FarPtr dos = m.vector(0x21);
    m.setVector(0x21, m.placeCode({0x5000, 0x0021}, [this, dos](machine::Machine& mm) {
      machine::Regs& r = mm.regs();
      if (r.ah() == 0x40 && r.bx > 4) {  // a file, not a device
        r.cx = uint16_t(std::min<uint32_t>(r.cx, this->room));
        this->room -= r.cx;
      }
      mm.farJump(dos);
    }));
    platform::selectDrive(t.p(), 2);
    t.p().savedKeyboardVector = m.vector(0x09);  // as start-up saves them
    t.p().savedTickVector = m.vector(0x1C);
    t.p().parameters = {'3', '9', ' ', ' ', '2', ' ', ' '};
  }
  std::string textRow(int row) {
    std::string s;
    for (int c = 0; c < 80; ++c) {
      s.push_back(char(t.m.memory().read8({0xB800, uint16_t((row * 80 + c) * 2)})));
    }
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }

  test::TempDir dir;
  uint32_t room;
  test::TestProgram<setup::SetupProgram> t;
};

TEST(WriteGoBat, AllFifteenBytesWhenThereIsRoom) {
  SetupOnSmallDisk s(15);
  setup::writeGoBat(s.t.p());
  EXPECT_EQ(s.dir.read("GO.BAT"), "VORNA 39  2  \r\n");
  EXPECT_FALSE(s.t.p().fileErrorFlag);
  EXPECT_EQ(s.textRow(0), "") << "no error screen";
}

TEST(WriteGoBat, AFullDiskBringsUpTheFileErrorScreenAndYGoesOn) {
  SetupOnSmallDisk s(10);
  s.t.keys.key(platform::kScanY, 'y');
  setup::writeGoBat(s.t.p());
  EXPECT_EQ(s.textRow(0), "File i/o ERROR !");
  EXPECT_EQ(s.textRow(1).substr(0, 11), "File\"go.bat");
  EXPECT_EQ(s.textRow(2), "Continue ? (Y/N)");
  EXPECT_TRUE(s.t.p().fileErrorFlag);
  EXPECT_EQ(s.t.p().lastScanCode, 0);
  EXPECT_EQ(s.dir.read("GO.BAT"), "VORNA 39  ") << "what fitted";
}

TEST(WriteGoBat, AFullDiskAndAnotherKeyEndsTheProgram) {
  SetupOnSmallDisk s(0);
  s.t.keys.key(0x31, 'n');
  bool ended = false;
  try {
    setup::writeGoBat(s.t.p());
  } catch (const machine::ProgramExit& e) {
    ended = e.code == 0;
  }
  EXPECT_TRUE(ended) << "exitProgram, exit code 0";
  EXPECT_EQ(s.dir.read("GO.BAT"), "");
}

}  // namespace
