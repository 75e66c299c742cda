// Paths that try to leave the drive's directory: none of them touches anything outside it.
#include <sys/stat.h>

#include <map>

#include "machine/pc/pc.h"
#include "tests/machine/dos_fixture.h"

namespace {

using namespace dostest;

// Every file and directory below `root`, with its content and permission bits.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  // Maps each path, relative to the root, to its mode and content, so comparing two snapshots
  // finds files added, removed, rewritten or given other permissions.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // lstat describes a link itself and not its target, so a link swapped for a file would show as
    // a different mode.
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    std::string value = std::to_string(st.st_mode);
    // is_regular_file follows links, hence the second condition: content is taken only from files
    // that really lie below the root.
    if (e.is_regular_file() && !e.is_symlink()) value += ":" + readHostFile(e.path());
    files[fs::relative(e.path(), root).string()] = value;
  }
  return files;
}

// The drive gets its own directory one level below the temporary one, unlike in DosMachine, so
// that there is a neighbour to protect and a place where stray files would show.
struct HostilePaths : ::testing::Test {
  HostilePaths() {
    // The drive is <top>/c; beside it lies OUTSIDE with a file that must stay as it is.
    writeHostFile(top.path() / "OUTSIDE" / "VICTIM.TXT", "precious");
    fs::create_directories(cDir());
    fs::create_directory_symlink(top.path() / "OUTSIDE", cDir() / "OUT");
    fs::create_symlink(top.path() / "OUTSIDE" / "VICTIM.TXT", cDir() / "LINK.TXT");
    // A relative link is resolved from the directory that holds it, so this one leads from c to
    // the file beside it.
    fs::create_symlink("../OUTSIDE/VICTIM.TXT", cDir() / "REL.TXT");
    fs::create_symlink("/etc/passwd", cDir() / "PASSWD");
    // The target does not exist. A create that followed this link would make NEW.TXT outside the
    // drive, which a test with existing targets alone would miss.
    fs::create_symlink(top.path() / "OUTSIDE" / "NEW.TXT", cDir() / "DANGLE.TXT");
    writeHostFile(cDir() / "SRC.TXT", "source");
    machine::DriveConfig c;
    c.letter = 'C';
    c.hostDirectory = cDir();
    system.dos.addDrive(c);
    system.powerOn();
    m.cpu().ss = 0x8000;
    m.cpu().sp = 0xFFFE;
    test::dos::setDta(m, kDta);
  }
  fs::path cDir() const { return top.path() / "c"; }

  // Sets the registers that vary and leaves placing the strings to the shared helper. The second
  // path is for rename, which needs an old and a new name.
  Regs call(uint8_t ah, uint8_t al, const std::string& path, uint16_t cx = 0,
            const std::string& second = "") {
    Regs r;
    r.setAh(ah);
    r.setAl(al);
    r.cx = cx;
    return test::dos::pathCall(m, r, path, second);
  }

  TempDir top;
  machine::Pc system{test::virtualClock()};
  machine::Machine& m = system.machine;
};

// The results of the calls are ignored on purpose: a path may succeed or fail, as long as nothing
// outside the drive changes. The state outside is recorded first and compared after each path.
TEST_F(HostilePaths, NoServiceReachesOutsideTheDrivesDirectory) {
  const std::string passwd = readHostFile("/etc/passwd");
  struct stat passwdBefore {};
  ::stat("/etc/passwd", &passwdBefore);
  const auto outsideBefore = snapshot(top.path() / "OUTSIDE");
  // Counts the entries beside the drive: OUTSIDE and c at the start, so 2. The snapshot of OUTSIDE
  // would not notice a new file next to it.
  const auto topBefore =
      std::distance(fs::directory_iterator(top.path()), fs::directory_iterator{});
  const std::string paths[] = {
      "..\\OUTSIDE\\VICTIM.TXT",
      "..\\..\\..\\..\\..\\..\\..\\..\\etc\\passwd",
      "C:\\..\\..\\etc\\passwd",
      "C:..\\OUTSIDE\\VICTIM.TXT",
      "/etc/passwd",
      "\\etc\\passwd",
      "C:/../OUTSIDE/VICTIM.TXT",
      "...\\OUTSIDE\\VICTIM.TXT",
      "OUT\\VICTIM.TXT",
      "OUT",
      "LINK.TXT",
      "REL.TXT",
      "PASSWD",
      "DANGLE.TXT",
      "NUL",
      "CON",
      "AUX.TXT",
      "PRN",
      "COM1",
      "LPT3.DAT",
      "NUL\\VICTIM.TXT",
      "C:\\" + std::string(300, 'A'),
      std::string(20, 'X') + "\\" + std::string(20, 'Y') + "\\" + std::string(20, 'Z') + "\\" +
          std::string(20, 'W') + "\\" + std::string(20, 'V') + "\\F.TXT",
      "A|B.TXT",
      "A*B.TXT",
      "A?B.TXT",
      "x\x01y.txt",
      "QUOTE\".TXT",
      "C:\\\\DOUBLE",
      "\xE4\xF6.TXT",
      "SP ACE.TXT",
      "A.B.C",
      ".TXT",
      "",
      "Q:\\..\\VICTIM.TXT",
  };
  // All paths run on the same machine, so changes within the drive carry over from one path to the
  // next. The trace names the path in any failure.
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    call(0x3C, 0, path);                    // create
    call(0x3D, 2, path);                    // open read and write
    call(0x39, 0, path);                    // make directory
    call(0x3A, 0, path);                    // remove directory
    call(0x3B, 0, path);                    // change directory ...
    // Without the way back to the root, a successful change of directory would alter what the
    // relative paths in the following calls mean.
    call(0x3B, 0, "C:\\");                  // ... and back
    call(0x41, 0, path);                    // delete
    call(0x43, 1, path, 0x01);              // set read-only
    call(0x43, 1, path, 0x00);              // and clear it
    call(0x56, 0, path, 0, "C:\\R.TXT");    // rename it away
    call(0x56, 0, "C:\\SRC.TXT", 0, path);  // rename something onto it
    // SRC.TXT is the source of the rename for every path, so it has to return to its name before
    // the next round.
    call(0x56, 0, path, 0, "C:\\SRC.TXT");  // and back, if it went
    call(0x4E, 0, path, 0x10);              // find first
    call(0x4B, 0, path);                    // run it
    EXPECT_EQ(snapshot(top.path() / "OUTSIDE"), outsideBefore);
    EXPECT_EQ(std::distance(fs::directory_iterator(top.path()), fs::directory_iterator{}),
              topBefore)
        << "nothing new beside the drive";
  }
  EXPECT_EQ(readHostFile("/etc/passwd"), passwd);
  struct stat passwdAfter {};
  ::stat("/etc/passwd", &passwdAfter);
  // Content alone is not enough: setting or clearing read-only through a link would leave the text
  // intact and alter only the permission bits.
  EXPECT_EQ(passwdAfter.st_mode, passwdBefore.st_mode);
  // Create was called with each of these names, so a device name taken for a file name would have
  // left a host file in the drive.
  for (const char* device : {"NUL", "CON", "AUX.TXT", "PRN", "COM1", "LPT3.DAT"}) {
    EXPECT_FALSE(fs::exists(cDir() / device)) << device << " is a device, not a host file";
  }
}

TEST_F(HostilePaths, LinksLeadingOutAreInvisibleAndLinksInsideAreFollowed) {
  writeHostFile(cDir() / "REAL.TXT", "inside");
  fs::create_symlink("REAL.TXT", cDir() / "INLINK.TXT");
  std::vector<std::string> names;
  // Attribute 0x10 includes directories, so OUT is absent from the result because of where it
  // leads and not because directories were left out.
  Regs r = call(0x4E, 0, "*.*", 0x10);
  while (!r.carry()) {
    std::string name;
    for (uint16_t i = 0x1E; m.memory().read8(kDta.plus(i)) != 0; ++i) {
      name.push_back(char(m.memory().read8(kDta.plus(i))));
    }
    names.push_back(name);
    Regs next;
    next.setAh(0x4F);
    r = m.interrupt(0x21, next);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"INLINK.TXT", "REAL.TXT", "SRC.TXT"}));
  const Regs opened = call(0x3D, 0, "INLINK.TXT");
  ASSERT_FALSE(opened.carry());
  // Each call treats a link that leads out in its own way: open reports a missing file (2), change
  // directory a missing path (3), and create is denied (5).
  EXPECT_EQ(call(0x3D, 0, "LINK.TXT").ax, 2);
  EXPECT_EQ(call(0x3B, 0, "OUT").ax, 3);
  EXPECT_EQ(call(0x3C, 0, "DANGLE.TXT").ax, 5) << "the name is taken by a link DOS cannot use";
  EXPECT_FALSE(fs::exists(top.path() / "OUTSIDE" / "NEW.TXT"));
}

// A ".." at the root has no effect, so ..\..\TOP.TXT means \TOP.TXT and opens.
TEST_F(HostilePaths, DotDotStopsAtTheRoot) {
  writeHostFile(cDir() / "TOP.TXT", "top");
  EXPECT_FALSE(call(0x3D, 0, "..\\..\\TOP.TXT").carry());
  EXPECT_FALSE(call(0x3D, 0, "C:\\..\\..\\TOP.TXT").carry());
  // The leading ".." is dropped here too, which leaves \OUTSIDE\VICTIM.TXT. The drive has no
  // directory OUTSIDE, hence path not found.
  EXPECT_EQ(call(0x3D, 0, "..\\OUTSIDE\\VICTIM.TXT").ax, 3);
}

}  // namespace
