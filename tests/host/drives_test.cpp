/*
 * Checks which host directories a run gets as its DOS drives, and what the default ones hold. The
 * tests go from choosing the default C: directory and filling it, through the list that runDrives
 * builds from options, to whole headless runs and the files on the built package disk. Some tests
 * change the environment or the current directory, which belong to the whole process, so each puts
 * the old value back and none of them can share a process with another test running at the same
 * time.
 */
#include "host/drives.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "host/command/cli.h"
#include "machine/programs.h"
#include "package/package.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

// Builds a registry whose programs do nothing when launched; the tests that use it depend on the
// names alone.
machine::ProgramRegistry registryOf(std::initializer_list<const char*> names) {
  machine::ProgramRegistry r;
  for (const char* n : names) r.add({n, 16, [](machine::ProgramLaunch&) {}});
  return r;
}

// Sets an environment variable for one test and puts the old value back.
struct ScopedEnv {
  // The old value is copied before the change because the pointer from getenv may not outlive
  // setenv. A null value removes the variable for the test. Only the name's pointer is kept, so
  // the name must outlive the object; the callers pass literals.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // A variable that was not set before is removed again rather than left empty, since the two can
  // mean different things to its readers.
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Drives, DefaultCFollowsTheXdgDataHome) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(host::defaultCDirectory(), fs::path("/srv/data/vornapc/c"));
  }
  ScopedEnv home("HOME", "/home/someone");
  // Unset, empty and relative values all count as no setting, so each must lead to the directory
  // under HOME.
  for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    ScopedEnv xdg("XDG_DATA_HOME", ignored);
    EXPECT_EQ(host::defaultCDirectory(), fs::path("/home/someone/.local/share/vornapc/c"));
  }
}

TEST(Drives, NewCIsCreatedOnceWithAGreetingNamingWhatToType) {
  test::TempDir dir;
  const fs::path c = dir / "deep/vornapc/c";
  // None of the parent directories exist yet, so this call has to create the whole path.
  host::prepareDefaultC(c, registryOf({"VORNA", "DEMO"}));
  const std::string autoexec = dir.read("deep/vornapc/c/AUTOEXEC.BAT");
  EXPECT_EQ(autoexec.rfind("@ECHO OFF\r\nECHO ", 0), 0u);
  EXPECT_NE(autoexec.find("A:\\DEMO "), std::string::npos);
  // The two blanks tell the plain command's line from the VORNA 1 line checked next.
  EXPECT_NE(autoexec.find("A:\\VORNA  "), std::string::npos);
  EXPECT_NE(autoexec.find("A:\\VORNA 1 "), std::string::npos) << "the way to try the saver";
  EXPECT_EQ(autoexec.find("INSTALL"), std::string::npos) << "not in this package";
  EXPECT_NE(autoexec.find("EXIT"), std::string::npos);
  std::istringstream lines(autoexec);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(line.ends_with("\r")) << line;
    EXPECT_TRUE(line.starts_with("ECHO") || line.starts_with("@ECHO")) << line;
    // getline removes the LF but leaves the CR, so 80 here means at most 79 visible characters,
    // which fit a row without wrapping.
    EXPECT_LE(line.size(), 80u) << line;
  }

  dir.write("deep/vornapc/c/AUTOEXEC.BAT", "REM mine\r\n");
  // An AUTOEXEC.BAT that is already there is kept, even though the registry now has one more
  // program to name.
  host::prepareDefaultC(c, registryOf({"VORNA", "DEMO", "INSTALL"}));
  EXPECT_EQ(dir.read("deep/vornapc/c/AUTOEXEC.BAT"), "REM mine\r\n");
}

TEST(Drives, DriveOptionsReplaceTheDefaults) {
  test::TempDir dir;
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "c");
  fs::create_directories(dir / "d");
  auto option = [](char letter, fs::path d, bool readOnly = false) {
    host::DriveOption o;
    o.letter = letter;
    o.directory = std::move(d);
    o.readOnly = readOnly;
    return o;
  };
  host::Options o;
  // The letters are out of order and D comes twice, first read-only and then writable. The result
  // must be sorted by letter with one entry each, and the later D must replace the earlier one
  // whole, its read-only flag included.
  o.drives = {option('D', dir / "d", true), option('A', dir / "a"), option('C', dir / "c"),
              option('D', dir / "c"), option('L', dir / "d")};
  // The last option is L, so the override must show up on that drive and leave D without one.
  o.drives.back().freeClusters = 40000;
  std::ostringstream notes;
  host::DriveCopies copies;
  const auto drives = host::runDrives(o, registryOf({}), notes, copies);
  ASSERT_EQ(drives.size(), 4u);
  EXPECT_EQ(drives[0].letter, 'A');
  EXPECT_EQ(drives[0].hostDirectory, dir / "a");
  EXPECT_FALSE(drives[0].readOnly) << "a given A: is writable unless :ro";
  EXPECT_EQ(drives[1].letter, 'C');
  EXPECT_EQ(drives[2].letter, 'D');
  EXPECT_EQ(drives[2].hostDirectory, dir / "c");  // the later one wins
  EXPECT_FALSE(drives[2].readOnly);
  EXPECT_EQ(drives[2].freeClustersOverride, std::nullopt);
  EXPECT_EQ(drives[3].letter, 'L');
  EXPECT_EQ(drives[3].freeClustersOverride, 40000u);
  EXPECT_EQ(notes.str(), "");
  EXPECT_FALSE(fs::exists(dir / "c/AUTOEXEC.BAT")) << "a given C: is left as it is";
}

TEST(Drives, DefaultsAreThePackageDiskAndTheUsersC) {
  test::TempDir dir;
  // The path is a temporary that ends with this statement. That is enough, because setenv copies
  // the value.
  ScopedEnv xdg("XDG_DATA_HOME", (dir / "xdg").c_str());
  std::ostringstream notes;
  host::DriveCopies copies;
  const auto drives = host::runDrives(host::Options{}, registryOf({"DEMO"}), notes, copies);
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].letter, 'A');
  // Both sides are made canonical so that two spellings of one directory, or a symbolic link to
  // it, compare equal.
  EXPECT_EQ(fs::canonical(drives[0].hostDirectory), fs::canonical(VPC_BINARY_DIR "/disk"));
  EXPECT_TRUE(drives[0].readOnly) << "the package disk is write-protected";
  EXPECT_EQ(drives[1].hostDirectory, dir / "xdg/vornapc/c");
  EXPECT_TRUE(fs::exists(dir / "xdg/vornapc/c/AUTOEXEC.BAT"));
}

TEST(Drives, ACopyIsWritableAndGoesWhenTheRunEnds) {
  test::TempDir dir;
  fs::create_directories(dir / "pkg/SUB");
  dir.write("pkg/README.TXT", "hello\r\n");
  dir.write("pkg/SUB/X.TXT", "x");
  host::Options o;
  host::DriveOption a;
  a.letter = 'A';
  a.directory = dir / "pkg";
  a.copy = true;
  o.drives = {a};
  fs::path copy;
  {
    // This object's lifetime is that of the copy: leaving the block must remove the directory. The
    // path is therefore saved outside, where it can still be checked afterwards.
    host::DriveCopies copies;
    std::ostringstream notes;
    const auto drives = host::runDrives(o, registryOf({}), notes, copies);
    ASSERT_EQ(drives.front().letter, 'A');
    copy = drives.front().hostDirectory;
    EXPECT_NE(copy, dir / "pkg");
    EXPECT_FALSE(drives.front().readOnly);
    std::ifstream in(copy / "SUB/X.TXT");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "x");
    // The unnamed stream closes at the end of the statement, so the file is on disk before the
    // copy is removed.
    std::ofstream(copy / "NEW.TXT") << "new";
  }
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_FALSE(fs::exists(dir / "pkg/NEW.TXT")) << "the original is untouched";
  EXPECT_TRUE(fs::exists(dir / "pkg/README.TXT"));
}

// MD and COPY at the prompt write nothing onto the build's package disk; a copy of it takes
// them.
TEST(Drives, ThePackageDiskTakesNoWritesAndItsCopyDoes) {
  test::TempDir dir;
  fs::create_directories(dir / "c");
  dir.write("script.vpcs",
            "idle\ntype \"MD A:\\JUNK\"\nkey Enter\nidle\ntype \"DIR A:\\\"\nkey Enter\nidle\n"
            "text dir.txt\nquit\n");
  // The first pass gets the default package disk as A:, the second a copy of it. C: is given in
  // both, which keeps the run away from the user's own C: directory.
  for (const bool copy : {false, true}) {
    std::vector<std::string> args = {"--frontend", "headless",
                                     "--clock",    "virtual",
                                     "--drive",    "C=" + (dir / "c").string(),
                                     "--script",   (dir / "script.vpcs").string(),
                                     "--run",      "REM"};
    if (copy) args.insert(args.end(), {"--drive", "A=" VPC_BINARY_DIR "/disk:copy"});
    std::ostringstream out, err;
    const fs::path before = fs::current_path();
    // The script names dir.txt without a directory, so the run must happen inside the temporary
    // one for the read below to find it.
    fs::current_path(dir.path());
    EXPECT_EQ(host::vornapcMain(args, out, err), 0) << err.str();
    fs::current_path(before);
    EXPECT_FALSE(fs::exists(VPC_BINARY_DIR "/disk/JUNK")) << copy;
    const std::string listing = dir.read("dir.txt");
    EXPECT_NE(listing.find("GO       BAT"), std::string::npos) << listing;
    // JUNK must be listed exactly when A: is a copy. The blank after it asks for the padded name
    // in a listing, since the typed MD command ends with JUNK.
    EXPECT_EQ(listing.find("JUNK ") != std::string::npos, copy) << listing;
  }
}

// What the build wrote onto the package disk.
TEST(PackageDisk, HoldsEveryProgramTheReadmeAndGoBat) {
  const fs::path disk = VPC_BINARY_DIR "/disk";
  const std::vector<machine::ProgramInfo> programs = package::packagePrograms();
  ASSERT_FALSE(programs.empty());
  for (const machine::ProgramInfo& p : programs) {
    std::ifstream in(disk / (p.name + ".EXE"), std::ios::binary);
    const std::vector<uint8_t> image{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    EXPECT_EQ(machine::programNameInImage(image), p.name);
  }
  std::ifstream go(disk / "GO.BAT", std::ios::binary);
  const std::string goBat{std::istreambuf_iterator<char>(go), std::istreambuf_iterator<char>()};
  EXPECT_EQ(goBat, "VORNA 2      \r\n");
  EXPECT_EQ(goBat.size(), 15u);

  std::ifstream readme(disk / "README.TXT", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(readme), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(text.empty());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      // The test for i > 0 comes first so that an LF as the very first byte fails without reading
      // in front of the text.
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
    }
    // Where char is signed, bytes from 80h up are negative and would pass this comparison without
    // the cast.
    ASSERT_LT(static_cast<unsigned char>(text[i]), 0x80) << "at " << i;
  }
  // Read with MORE, 24 lines a screen: no line wraps on the 80 columns, and every screen
  // starts with the heading of its page.
  std::istringstream lines(text);
  int n = 0;
  for (std::string line; std::getline(lines, line); ++n) {
    EXPECT_LE(line.size(), 80u) << "line " << n + 1 << " (79 characters and the CR)";
    // Headings are due at n = 0, 24, 48 and so on; n = 72, the 73rd line, must end with page 4.
    if (n % 24 == 0) {
      EXPECT_TRUE(line.ends_with("page " + std::to_string(n / 24 + 1) + "\r")) << line;
    }
  }
  EXPECT_GE(n, 24 * 3 + 1) << "four pages, the last one about removing the package";
}

}  // namespace
