// Files through INT 21h: create, open, read, write, seek, close, attributes, error codes.
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "tests/machine/dos_fixture.h"

namespace {

using namespace dostest;

// The position moves with every read and write, so the checks depend on their order. The host
// directory is looked at only after the close, and the lower-case name given to DOS must appear
// there in upper case alone.
TEST(DosFiles, CreateWriteSeekReadAndCloseGoToAnUpperCaseHostFile) {
  DosMachine pc;
  const Regs created = pc.create("C:\\new.txt");
  ASSERT_FALSE(created.carry());
  const uint16_t h = created.ax;
  EXPECT_GE(h, 5) << "0 to 4 are the standard handles";
  EXPECT_EQ(pc.write(h, "hello world").ax, 11);
  // Origin 2 counts from the end of the file: 11 bytes written, minus 5, leaves position 6, where
  // "world" starts. The new position comes back as a 32-bit number with its high word in DX and
  // its low word in AX.
  const Regs end = pc.seek(h, 2, -5);
  EXPECT_EQ((uint32_t{end.dx} << 16) | end.ax, 6u);
  EXPECT_EQ(pc.readAll(h, 100), "world");
  pc.seek(h, 0, 0);
  EXPECT_EQ(pc.readAll(h, 5), "hello");
  // Reading "hello" from position 0 left the position at 5, so one further with origin 1 is 6.
  EXPECT_EQ(pc.seek(h, 1, 1).ax, 6) << "from the current position";
  EXPECT_FALSE(pc.close(h).carry());
  EXPECT_EQ(DosMachine::err(pc.close(h)), 6) << "a closed handle is invalid";
  EXPECT_EQ(readHostFile(pc.cDir.path() / "NEW.TXT"), "hello world");
  EXPECT_FALSE(fs::exists(pc.cDir.path() / "new.txt"));
}

// A host file may have any case: both the open and the create must find readme.txt under another
// spelling. If create looked only for the exact upper-case name, a case-sensitive host would end
// up with two files for one DOS name.
TEST(DosFiles, LookupIgnoresCaseAndCreateTruncatesTheFileThatIsThere) {
  DosMachine pc;
  writeHostFile(pc.cDir.path() / "readme.txt", "old text");
  const Regs opened = pc.open("ReadMe.TxT", 0);
  ASSERT_FALSE(opened.carry());
  EXPECT_EQ(pc.readAll(opened.ax, 100), "old text");
  pc.close(opened.ax);
  const Regs created = pc.create("README.TXT");
  ASSERT_FALSE(created.carry());
  pc.write(created.ax, "new");
  pc.close(created.ax);
  // "new" is shorter than "old text", so bytes left over from the old content would show here if
  // create did not cut the file to nothing first.
  EXPECT_EQ(readHostFile(pc.cDir.path() / "readme.txt"), "new");
  EXPECT_FALSE(fs::exists(pc.cDir.path() / "README.TXT")) << "no second file beside it";
}

TEST(DosFiles, OverlongNamesAreCutToEightDotThreeAsDosCutsThem) {
  DosMachine pc;
  const Regs created = pc.create("VERYLONGFILENAME.TEXT");
  ASSERT_FALSE(created.carry());
  pc.close(created.ax);
  EXPECT_TRUE(fs::exists(pc.cDir.path() / "VERYLONG.TEX"));
  EXPECT_FALSE(pc.open("verylongXYZ.tex", 0).carry()) << "the same cut name";
}

TEST(DosFiles, SeekUsesThirtyTwoBitPositions) {
  DosMachine pc;
  writeHostFile(pc.cDir.path() / "BIG.DAT", "");
  // 70000 does not fit in 16 bits, so the end position needs both registers: DX is 1 and AX is
  // 70000 - 65536 = 4464.
  fs::resize_file(pc.cDir.path() / "BIG.DAT", 70000);
  const uint16_t h = pc.open("BIG.DAT", 2).ax;
  const Regs end = pc.seek(h, 2, 0);
  EXPECT_EQ(end.dx, 1);
  EXPECT_EQ(end.ax, 70000 - 65536);
  const Regs at = pc.seek(h, 0, 0x12345);
  EXPECT_EQ(at.dx, 1);
  EXPECT_EQ(at.ax, 0x2345);
  // Before the start: the low 32 bits of the sum, where a read finds nothing.
  const Regs before = pc.seek(h, 0, -1);
  EXPECT_EQ(before.dx, 0xFFFF);
  EXPECT_EQ(before.ax, 0xFFFF);
  EXPECT_EQ(pc.read(h, 10).ax, 0);
  // A write of nothing sets the length to the position.
  pc.seek(h, 0, 100);
  // The file shrinks from 70000 to 100 bytes although the count returned is 0. The size is checked
  // after the close, when the change must have reached the host.
  EXPECT_EQ(pc.write(h, "").ax, 0);
  pc.close(h);
  EXPECT_EQ(fs::file_size(pc.cDir.path() / "BIG.DAT"), 100u);
}

// Each row makes one failing call. The two handles are opened first because some rows need a valid
// handle with the wrong access: the failure then comes from the mode and not from the handle
// number.
TEST(DosFiles, ErrorCodesAreThoseOfDos) {
  DosMachine pc;
  writeHostFile(pc.cDir.path() / "FILE.TXT", "x");
  fs::create_directory(pc.cDir.path() / "SUB");
  const uint16_t readOnlyHandle = pc.open("FILE.TXT", 0).ax;
  const uint16_t writeOnlyHandle = pc.open("FILE.TXT", 1).ax;
  struct Case {
    const char* what;
    Regs result;
    uint16_t error;
  };
  // The initialisers run from top to bottom before the loop starts, all on the same machine, so a
  // row sees whatever the earlier rows left behind. Handle 99 lies beyond the twenty a program
  // has, while 12 is within range but not open; both give error 6.
  const Case cases[] = {
      {"open a missing file", pc.open("MISSING.TXT"), 2},
      {"open in a missing directory", pc.open("NODIR\\FILE.TXT"), 3},
      {"open on a drive that does not exist", pc.open("Q:\\FILE.TXT"), 3},
      {"open a directory", pc.open("SUB"), 5},
      {"open with access code 3", pc.open("FILE.TXT", 3), 0x0C},
      {"read a write-only handle", pc.read(writeOnlyHandle, 1), 5},
      {"write a read-only handle", pc.write(readOnlyHandle, "y"), 5},
      {"read an unknown handle", pc.read(99, 1), 6},
      {"write a handle never opened", pc.write(12, "y"), 6},
      {"seek with origin 3", pc.seek(readOnlyHandle, 3, 0), 1},
      {"create in a missing directory", pc.create("NODIR\\NEW.TXT"), 3},
      {"create over a directory", pc.create("SUB"), 5},
      {"create with the directory attribute", pc.create("NEWDIR", 0x10), 5},
      {"delete a missing file", pc.pathCall(0x41, "MISSING.TXT"), 2},
      {"delete a directory", pc.pathCall(0x41, "SUB"), 5},
      {"get attributes of a missing file", pc.pathCall(0x43, "MISSING.TXT"), 2},
      {"a path without NUL in 128 bytes", pc.open(std::string(200, 'A')), 3},
      {"an unknown function", pc.pathCall(0x77, ""), 1},
  };
  // Carry is checked together with AX because AX alone is ambiguous: after a successful call it
  // may hold a handle or a byte count, and 5 could be either of these as well as "access denied".
  for (const Case& c : cases) {
    EXPECT_TRUE(c.result.carry()) << c.what;
    EXPECT_EQ(c.result.ax, c.error) << c.what;
  }
}

TEST(DosFiles, DeviceInformationTellsTheConsoleNulAndFilesApart) {
  DosMachine pc;
  writeHostFile(pc.cDir.path() / "OLD.TXT", "old");
  const uint16_t nul = pc.open("NUL", 1).ax;
  const uint16_t file = pc.open("OLD.TXT", 2).ax;
  // A failure is returned as 0x10000 plus the error code. DX has only 16 bits, so no device word
  // can be mistaken for an error: 0x10006 is error 6, whereas 0x0006 would be a successful answer.
  auto info = [&](uint16_t handle, uint8_t al = 0) {
    Regs r;
    r.setAh(0x44);
    r.setAl(al);
    r.bx = handle;
    r = pc.dos(r);
    return r.carry() ? 0x10000 + r.ax : int(r.dx);
  };
  EXPECT_EQ(info(0), 0x80D3) << "standard input: the console";
  EXPECT_EQ(info(1), 0x80D3);
  EXPECT_EQ(info(nul), 0x8084);
  // Bit 7 is clear for a file and set for a device. In a file's word the low bits hold the drive
  // number, counted from A: as 0, so C: is 2. Bit 6 (0x40) stays set until the first write, which
  // turns 0x42 into 0x02.
  EXPECT_EQ(info(file), 0x0042) << "drive C:, not yet written";
  pc.write(file, "x");
  EXPECT_EQ(info(file), 0x0002);
  EXPECT_EQ(info(19), 0x10006) << "a closed handle";
  EXPECT_EQ(info(0, 0x01), 0x10001) << "setting device information is not offered";
}

TEST(DosFiles, TwentyHandlesAProgramAndThenTooManyOpenFiles) {
  DosMachine pc;
  writeHostFile(pc.cDir.path() / "FILE.TXT", "x");
  // Handles 0 to 4 are in use from the start, so 15 opens take 5 to 19 and fill the table. Opening
  // the same file again gives a new handle each time.
  for (int i = 5; i < 20; ++i) {
    const Regs r = pc.open("FILE.TXT", 0);
    ASSERT_FALSE(r.carry());
    EXPECT_EQ(r.ax, i) << "the lowest free handle";
  }
  EXPECT_EQ(DosMachine::err(pc.open("FILE.TXT", 0)), 4);
  // Create has to find a free handle before it touches the host directory; otherwise the failed
  // call would leave an empty OTHER.TXT, or cut an existing file, with no handle to show for it.
  EXPECT_EQ(DosMachine::err(pc.create("OTHER.TXT")), 4);
  EXPECT_FALSE(fs::exists(pc.cDir.path() / "OTHER.TXT")) << "nothing is created without a handle";
  pc.close(7);
  // With the table full but for the handle just closed, 7 is the only number that can come back.
  EXPECT_EQ(pc.open("FILE.TXT", 0).ax, 7);
}

TEST(DosFiles, ReadOnlyAttributeIsKeptAsMissingWriteBitsAndEnforcedByDos) {
  // Tests run as root, where permission bits stop nothing: DOS itself must refuse.
  DosMachine pc;
  const fs::path file = pc.cDir.path() / "LOCKED.TXT";
  writeHostFile(file, "keep");
  // Removing the write bits of owner, group and others is how the host side represents the DOS
  // read-only attribute.
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // AL = 0 asks for the attributes, which arrive in CX: 0x01 for read-only plus 0x20 for archive
  // gives 0x21. Once read-only is cleared, 0x20 remains.
  EXPECT_EQ(pc.pathCall(0x43, "LOCKED.TXT", 0).cx, 0x21) << "read-only and archive";
  EXPECT_EQ(DosMachine::err(pc.open("LOCKED.TXT", 2)), 5);
  EXPECT_EQ(DosMachine::err(pc.open("LOCKED.TXT", 1)), 5);
  // Create would empty an existing file, so it needs the same refusal as an open for writing. The
  // content is compared further down to show that none of the refused calls changed it.
  EXPECT_EQ(DosMachine::err(pc.create("LOCKED.TXT")), 5);
  EXPECT_EQ(DosMachine::err(pc.pathCall(0x41, "LOCKED.TXT")), 5);
  const Regs reading = pc.open("LOCKED.TXT", 0);
  ASSERT_FALSE(reading.carry());
  EXPECT_EQ(pc.readAll(reading.ax, 10), "keep");
  EXPECT_EQ(readHostFile(file), "keep");

  // AL = 1 sets the attributes from CX. The effect is checked through DOS and then by an open for
  // writing, which is refused while the attribute is set.
  EXPECT_FALSE(pc.pathCall(0x43, "LOCKED.TXT", 1, 0x00).carry()) << "clear read-only";
  EXPECT_EQ(pc.pathCall(0x43, "LOCKED.TXT", 0).cx, 0x20);
  EXPECT_FALSE(pc.open("LOCKED.TXT", 2).carry());
  EXPECT_FALSE(pc.pathCall(0x43, "LOCKED.TXT", 1, 0x01).carry()) << "set it again";
  // All three write bits must be gone after setting read-only through DOS, not just the owner's.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all &
                (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write),
            fs::perms::none);
  EXPECT_EQ(DosMachine::err(pc.pathCall(0x43, "LOCKED.TXT", 1, 0x10)), 5)
      << "a file does not become a directory";
}

// The attribute given to create governs later opens, not the handle that create itself returns. A
// program can therefore fill a new read-only file, but once it is closed an open for read and
// write fails with error 5.
TEST(DosFiles, CreateWithReadOnlyAttributeStillWritesThroughItsHandle) {
  DosMachine pc;
  const Regs created = pc.create("RO.TXT", 0x01);
  ASSERT_FALSE(created.carry());
  EXPECT_EQ(pc.write(created.ax, "data").ax, 4);
  pc.close(created.ax);
  EXPECT_EQ(readHostFile(pc.cDir.path() / "RO.TXT"), "data");
  EXPECT_EQ(DosMachine::err(pc.open("RO.TXT", 2)), 5);
}

// Write-protected as a floppy is: files still open for writing, and only what writes fails.
TEST(DosFiles, ReadOnlyDriveRefusesEveryChangeAndKeepsItsFiles) {
  DosMachine pc;
  TempDir d;
  writeHostFile(d.path() / "FILE.TXT", "disk");
  fs::create_directory(d.path() / "SUB");
  // The host directory itself stays writable, so every refusal below has to come from the drive's
  // read-only setting.
  pc.addDrive('D', d.path(), /*readOnly=*/true);
  EXPECT_EQ(DosMachine::err(pc.create("D:\\NEW.TXT")), 5);
  EXPECT_EQ(DosMachine::err(pc.create("D:\\FILE.TXT")), 5);
  // Mode 1 is write only and mode 2 is read and write. Both opens succeed, and the error appears
  // only at the write.
  for (uint8_t mode : {1, 2}) {
    const Regs writable = pc.open("D:\\FILE.TXT", mode);
    ASSERT_FALSE(writable.carry()) << int(mode);
    EXPECT_EQ(DosMachine::err(pc.write(writable.ax, "new")), 5) << int(mode);
    // On a writable drive a write of no bytes cuts the file at the current position, here 0, so it
    // would empty FILE.TXT. It must be refused like a write with data.
    EXPECT_EQ(DosMachine::err(pc.write(writable.ax, "")), 5) << "no truncation either";
    if (mode == 2) {
      // Reading the whole text from the start also shows that the refused writes did not move the
      // position. A handle of mode 1 cannot read, hence the condition.
      EXPECT_EQ(pc.readAll(writable.ax, 10), "disk");
    }
    EXPECT_FALSE(pc.close(writable.ax).carry());
  }
  // The remaining changes each take their own call: 0x41 deletes, 0x39 makes a directory, 0x3A
  // removes one, and 0x43 with AL = 1 sets attributes.
  EXPECT_EQ(DosMachine::err(pc.pathCall(0x41, "D:\\FILE.TXT")), 5);
  EXPECT_EQ(DosMachine::err(pc.pathCall(0x39, "D:\\NEWDIR")), 5);
  EXPECT_EQ(DosMachine::err(pc.pathCall(0x3A, "D:\\SUB")), 5);
  EXPECT_EQ(DosMachine::err(pc.rename("D:\\FILE.TXT", "D:\\OTHER.TXT")), 5);
  EXPECT_EQ(DosMachine::err(pc.pathCall(0x43, "D:\\FILE.TXT", 1, 1)), 5);
  const Regs reading = pc.open("D:\\FILE.TXT", 0);
  ASSERT_FALSE(reading.carry());
  EXPECT_EQ(pc.readAll(reading.ax, 10), "disk");
  EXPECT_EQ(readHostFile(d.path() / "FILE.TXT"), "disk");
  EXPECT_FALSE(fs::exists(d.path() / "NEW.TXT"));
  EXPECT_FALSE(fs::exists(d.path() / "NEWDIR"));
  EXPECT_TRUE(fs::exists(d.path() / "SUB"));
}

TEST(DosFiles, DeleteAndRenameWithinADrive) {
  DosMachine pc;
  writeHostFile(pc.cDir.path() / "A.TXT", "a");
  writeHostFile(pc.cDir.path() / "B.TXT", "b");
  fs::create_directory(pc.cDir.path() / "SUB");
  TempDir d;
  pc.addDrive('D', d.path());
  EXPECT_EQ(DosMachine::err(pc.rename("A.TXT", "B.TXT")), 5) << "the new name is taken";
  EXPECT_EQ(DosMachine::err(pc.rename("A.TXT", "D:\\A.TXT")), 0x11) << "not the same drive";
  EXPECT_EQ(DosMachine::err(pc.rename("MISSING.TXT", "C.TXT")), 2);
  // Rename can also move a file to another directory of the same drive, and it finds the old name
  // whatever its case.
  EXPECT_FALSE(pc.rename("a.txt", "SUB\\MOVED.TXT").carry());
  EXPECT_EQ(readHostFile(pc.cDir.path() / "SUB" / "MOVED.TXT"), "a");
  EXPECT_FALSE(pc.pathCall(0x3B, "SUB").carry());
  // The leading backslashes are needed because the current directory is now SUB, where a plain
  // "SUB" would mean \SUB\SUB. The next call goes back to the root so that relative names work
  // again.
  EXPECT_EQ(DosMachine::err(pc.rename("\\SUB", "\\NEWSUB")), 5)
      << "not while it is the current directory";
  pc.pathCall(0x3B, "\\");
  EXPECT_EQ(DosMachine::err(pc.rename("SUB", "D:\\NEWSUB")), 0x11);
  EXPECT_FALSE(pc.rename("SUB", "NEWSUB").carry()) << "a directory may get a new name";
  EXPECT_TRUE(fs::is_directory(pc.cDir.path() / "NEWSUB"));
  EXPECT_FALSE(pc.pathCall(0x41, "B.TXT").carry());
  EXPECT_FALSE(fs::exists(pc.cDir.path() / "B.TXT"));
}

TEST(DosFiles, DevicesAreNotHostFiles) {
  // NUL and the other devices swallow writes and read as empty; CON writes to the screen.
  DosMachine pc;
  const Regs nul = pc.create("NUL");
  ASSERT_FALSE(nul.carry());
  // The device reports all 4 bytes as written, so a program cannot take the discarded data for a
  // full disk.
  EXPECT_EQ(pc.write(nul.ax, "gone").ax, 4);
  EXPECT_EQ(pc.read(nul.ax, 4).ax, 0);
  // No SUB exists in this drive, yet ".." cancels it before the device name is looked at, and the
  // extension does not turn CON into a file.
  const Regs con = pc.open("C:\\SUB\\..\\CON.TXT", 1);
  ASSERT_FALSE(con.carry());
  pc.write(con.ax, "on screen");
  // Text memory at B800:0000 alternates character and attribute. Nine characters give 18 bytes,
  // and "\a" is the value 7, the attribute of normal grey text on black.
  EXPECT_EQ(pc.bytesAt({0xB800, 0}, 18), std::string("o\an\a \as\ac\ar\ae\ae\an\a", 18));
  EXPECT_TRUE(fs::is_empty(pc.cDir.path()));
}

}  // namespace

// Past the host's file-size limit (vornapc ignores SIGXFSZ, as this test does) a write puts
// what fits and reports the short count, as on a full disk; the next writes put nothing.
TEST(DosFiles, AWritePastTheHostsFileSizeLimitReturnsAShortCount) {
  DosMachine d;
  const Regs created = d.create("C:\\BIG.DAT");
  ASSERT_FALSE(created.carry());
  struct sigaction ignore {
  }, before{};
  // The default action of SIGXFSZ ends the process. While it is ignored, a write past the limit
  // fails with an error that the code under test can turn into a short count.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &before);
  rlimit limit{}, saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again afterwards without special rights.
  limit.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &limit);
  const Regs first = d.write(created.ax, std::string(4000, 'x'));
  const Regs second = d.write(created.ax, "more");
  // The limit applies to the whole process, so it is restored before any check can write output.
  // It goes before the signal handler: in the other order the default action would be back while
  // the low limit still held.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &before, nullptr);
  EXPECT_FALSE(first.carry());
  // Of the 4000 bytes asked for, 1000 fit below the limit. The second write starts at position
  // 1000 and puts 0 bytes; both return without carry, so a program has to compare the count to
  // notice.
  EXPECT_EQ(first.ax, 1000);
  EXPECT_FALSE(second.carry());
  EXPECT_EQ(second.ax, 0);
  d.close(created.ax);
  EXPECT_EQ(fs::file_size(d.cDir.path() / "BIG.DAT"), 1000u);
}

// A directory that may be searched but not read (mode 311): DIR shows nothing in it, but a
// file in it opens by name, spelt as DOS shows it or in lower case; a link in it that leads
// out stays refused. Root reads every directory, so the check runs as nobody then.
void reachByNameInAnUnreadableDirectory() {
  // The group is changed first because a process that has given up root may no longer change it.
  // Exit code 2 tells a failure to switch user from a failed check, which exits with 1.
  if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::exit(2);
  DosMachine d;
  const fs::path secret = d.cDir.path() / "SECRET";
  writeHostFile(secret / "FILE.TXT", "by name");
  writeHostFile(secret / "lower.txt", "lower");
  writeHostFile(d.cDir.path() / "OUTSIDE.TXT", "outside");
  fs::create_symlink("/etc/passwd", secret / "PASSWD");
  fs::permissions(secret, fs::perms(0311));
  // Checks report through stderr and the exit code because this function runs in a child process,
  // whose test failures would not reach the parent.
  auto fail = [](const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
  };
  // If the directory could be listed, the lookups below could find their files by searching it,
  // and the test would prove nothing.
  if (::opendir(secret.c_str()) != nullptr) fail("the directory can still be read");
  const Regs file = d.open("C:\\SECRET\\FILE.TXT", 0);
  if (file.carry() || d.readAll(file.ax, 100) != "by name") fail("FILE.TXT not opened");
  // The host name is lower.txt, and without a listing to compare names against, the lower-case
  // spelling has to be tried directly.
  const Regs lower = d.open("C:\\SECRET\\LOWER.TXT", 0);
  if (lower.carry() || d.readAll(lower.ax, 100) != "lower") fail("lower.txt not opened");
  // The link gets error 2, the same as a file that does not exist.
  if (DosMachine::err(d.open("C:\\SECRET\\PASSWD", 0)) != 2) fail("a link out was opened");
  if (DosMachine::err(d.open("C:\\SECRET\\NONE.TXT", 0)) != 2) fail("a missing file opened");
  if (DosMachine::err(d.pathCall(0x4E, "C:\\SECRET\\*.TXT")) == 0) fail("listed");
  d.create("C:\\SECRET\\NEW.TXT");
  fs::permissions(secret, fs::perms(0755));
  if (!fs::exists(secret / "NEW.TXT")) fail("NEW.TXT not created");
  std::exit(0);
}

// EXPECT_EXIT runs the function in a child process, so giving up root and calling exit do not
// affect the other tests.
TEST(DosFilesDeathTest, AFileInADirectoryThatCannotBeReadIsReachedByName) {
  EXPECT_EXIT(reachByNameInAnUnreadableDirectory(), ::testing::ExitedWithCode(0), "");
}
