// Drives and directories: select drive, current directory per drive, make, change, remove.
#include "tests/machine/dos_fixture.h"

namespace {

using namespace dostest;

TEST(DosDirectories, MakeChangeAndReportTheCurrentDirectoryPerDrive) {
  DosMachine pc;
  TempDir a;
  pc.addDrive('A', a.path());
  // The root is reported as an empty string, and deeper paths come without drive or leading
  // backslash.
  EXPECT_EQ(pc.currentDirectory(), "");
  // The calls used here are 39h to make, 3Bh to change to and 3Ah to remove a directory. The name
  // given in lower case appears on the host in capitals.
  EXPECT_FALSE(pc.pathCall(0x39, "vorna").carry());
  EXPECT_TRUE(fs::is_directory(pc.cDir.path() / "VORNA"));
  EXPECT_EQ(DosMachine::err(pc.pathCall(0x39, "VORNA")), 5) << "it exists";
  // A missing parent gives error 3, path not found, and the parent is not made along the way. An
  // existing name gives 5, access denied.
  EXPECT_EQ(DosMachine::err(pc.pathCall(0x39, "NODIR\\SUB")), 3);
  EXPECT_FALSE(pc.pathCall(0x3B, "VORNA").carry());
  EXPECT_FALSE(pc.pathCall(0x39, "INNER").carry()) << "relative to the current directory";
  EXPECT_TRUE(fs::is_directory(pc.cDir.path() / "VORNA" / "INNER"));
  EXPECT_FALSE(pc.pathCall(0x3B, "INNER").carry());
  EXPECT_EQ(pc.currentDirectory(), "VORNA\\INNER");
  EXPECT_EQ(pc.currentDirectory(3), "VORNA\\INNER") << "DL 3 = C:";
  const Regs created = pc.create("HERE.TXT");
  pc.close(created.ax);
  EXPECT_TRUE(fs::exists(pc.cDir.path() / "VORNA" / "INNER" / "HERE.TXT"));

  // Another drive keeps its own current directory.
  EXPECT_FALSE(pc.pathCall(0x39, "A:\\DISK").carry());
  // Without a backslash after the colon the path is relative to A:'s own current directory, which
  // is still its root.
  EXPECT_FALSE(pc.pathCall(0x3B, "A:DISK").carry());
  EXPECT_EQ(pc.currentDirectory(1), "DISK");
  EXPECT_EQ(pc.currentDirectory(), "VORNA\\INNER");
  // Drives count from 0 here, so 2 is C:, while currentDirectory() counts from 1 and takes 3 for
  // C:.
  EXPECT_EQ(pc.currentDrive(), 2) << "changing A:'s directory does not select A:";

  EXPECT_FALSE(pc.pathCall(0x3B, "..").carry());
  EXPECT_EQ(pc.currentDirectory(), "VORNA");
  EXPECT_FALSE(pc.pathCall(0x3B, "..\\..\\..\\..").carry()) << ".. stops at the root";
  EXPECT_EQ(pc.currentDirectory(), "");
  EXPECT_EQ(DosMachine::err(pc.pathCall(0x3B, "MISSING")), 3);
  EXPECT_EQ(DosMachine::err(pc.pathCall(0x3B, "HERE.TXT")), 3) << "a file is no directory";
  EXPECT_EQ(pc.currentDirectory(26), "<error 15>") << "invalid drive";
}

TEST(DosDirectories, RemoveDirectoryOnlyWhenEmptyAndNotCurrent) {
  DosMachine pc;
  fs::create_directories(pc.cDir.path() / "FULL");
  writeHostFile(pc.cDir.path() / "FULL" / "F.TXT", "x");
  fs::create_directories(pc.cDir.path() / "HIDDEN");
  // The name is too long for DOS and has blanks in it, so a DOS search would not list it, yet it
  // must still keep the directory from being removed.
  writeHostFile(pc.cDir.path() / "HIDDEN" / "not an 8.3 name.txt", "x");
  fs::create_directories(pc.cDir.path() / "EMPTY");
  fs::create_directories(pc.cDir.path() / "HERE" / "DEEP");
  EXPECT_EQ(DosMachine::err(pc.pathCall(0x3A, "FULL")), 5);
  EXPECT_EQ(DosMachine::err(pc.pathCall(0x3A, "HIDDEN")), 5)
      << "host files DOS cannot see are kept";
  EXPECT_TRUE(fs::exists(pc.cDir.path() / "HIDDEN" / "not an 8.3 name.txt"));
  EXPECT_EQ(DosMachine::err(pc.pathCall(0x3A, "MISSING")), 3);
  EXPECT_EQ(DosMachine::err(pc.pathCall(0x3A, "\\")), 5);
  // Makes DEEP current, so that HERE is refused as a parent of the current directory and "." as
  // that directory itself. Both give 10h and not the 5 of a directory that is merely full.
  pc.pathCall(0x3B, "HERE\\DEEP");
  EXPECT_EQ(DosMachine::err(pc.pathCall(0x3A, "C:\\HERE")), 0x10) << "holds the current directory";
  EXPECT_EQ(DosMachine::err(pc.pathCall(0x3A, ".")), 0x10);
  EXPECT_FALSE(pc.pathCall(0x3A, "C:\\EMPTY").carry());
  EXPECT_FALSE(fs::exists(pc.cDir.path() / "EMPTY"));
}

TEST(DosDirectories, SelectDriveKeepsTheOldOneForADriveThatDoesNotExist) {
  DosMachine pc;
  TempDir a;
  pc.addDrive('A', a.path());
  EXPECT_EQ(pc.currentDrive(), 2) << "C: is current at start";
  Regs r;
  r.setAh(0x0E);
  // DL counts from 0: 0 is A:, and 7 below is H:, which has no drive. Selecting it leaves A:
  // current.
  r.setDl(0);
  EXPECT_EQ(pc.dos(r).al(), 5) << "drive letters up to E:";
  EXPECT_EQ(pc.currentDrive(), 0);
  r.setDl(7);
  pc.dos(r);
  EXPECT_EQ(pc.currentDrive(), 0);
  EXPECT_EQ(pc.system.dos.currentDrive(), 0);
}

TEST(DosDirectories, DirectoryPathsLongerThanSixtyThreeCharactersAreNotMade) {
  DosMachine pc;
  std::string path;
  for (int i = 0; i < 7; ++i) {
    path += (i ? "\\" : "") + std::string("DIRNAME") + char('0' + i);
    EXPECT_FALSE(pc.pathCall(0x39, path).carry()) << path;  // 7 x 9 - 1 = 62 characters
  }
  // Adding a backslash and one letter makes 64 characters, one more than the limit of 63.
  EXPECT_EQ(DosMachine::err(pc.pathCall(0x39, path + "\\X")), 3);
  EXPECT_FALSE(pc.pathCall(0x3B, path).carry());
  EXPECT_EQ(pc.currentDirectory().size(), 62u);
}

}  // namespace
