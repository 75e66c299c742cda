// Whole installations: the copied files byte for byte, the screens by dump, where the user is
// left, and what a full disk, a missing file and an unreadable source do.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <set>
#include <string>

#include "tests/install/install_fixture.h"

namespace {
namespace fs = std::filesystem;
using install_test::Dump;
using install_test::imageOf;
using install_test::kPackageFiles;
using install_test::kPastBanner;
using install_test::packageDisk;
using install_test::Pc;
using install_test::readFile;
using install_test::Reference;
using install_test::writeFile;

// From the confirmation (C offered alone) through Ok to the summary's question.
const std::string kToSummary = std::string(kPastBanner) + "key Enter\nidle\nkey Enter\nidle\n";

// Top rows of the file panels, 33 apart as each panel is 33 rows high: the directory panel takes
// rows 0 to 34, the heading 35 to 67, and the last file panel ends at 199. The index is that of
// kPackageFiles, and a missing file leaves its slot empty instead of moving the later panels up.
constexpr int16_t kCopyPanelRows[4] = {68, 101, 134, 167};
// Same index as kCopyPanelRows; the tests pass sets of these indices, so the order must stay that
// of kPackageFiles.
constexpr const char* kCopyLabels[4] = {"VORNA.EXE...", "SETVORNA.EXE...", "GO.BAT...",
                                        "README.TXT..."};

// Names of one level only; a set, because directory_iterator gives no fixed order. It throws when
// the directory is missing, which ends the test as a failure.
std::set<std::string> namesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The package files that `source` holds, each compared with its copy in `target`.
void expectCopied(const fs::path& source, const fs::path& target) {
  std::set<std::string> expected;
  for (const char* name : kPackageFiles) {
    if (!fs::exists(source / name)) continue;
    expected.insert(name);
    EXPECT_EQ(readFile(target / name), readFile(source / name)) << name;
  }
  // Comparing the whole set also finds files that should not be there, such as INSTALL.EXE, which
  // the package holds but the installation leaves out.
  EXPECT_EQ(namesIn(target), expected);
}

// The copy panels, then the three summary panels with Yes highlighted.
void drawCopyingAndSummary(Reference& ref, const char* target, const std::set<int>& copied) {
  // Drawing order matters: the copy panels start at column 108 and the summary, 260 columns wide
  // from column 0, must then cover their left part, as on the real screen.
  ref.panel(35, 212, 0, 108).text("Directory created.", 10, 214);
  ref.panel(33, 212, 35, 108).text("Copying files:", 44, 214, true);
  // The indices in `copied` choose both the label and the slot: {0, 3} draws at rows 68 and 167
  // and leaves 101 to 166 as they were.
  for (int i : copied) {
    ref.panel(33, 212, int16_t(kCopyPanelRows[i]), 108)
        .text(kCopyLabels[i], int16_t(kCopyPanelRows[i] + 9), 214);
  }
  // The three summary panels fill the screen's height: 50 + 55 + 95 = 200 rows.
  ref.panel(50, 260, 0, 0).text("VORNA installed in", 10, 130).text(target, 30, 130);
  ref.panel(55, 260, 50, 0)
      .text("Use SETVORNA.EXE to", 60, 130)
      .text("change configuration.", 80, 130);
  ref.panel(95, 260, 105, 0)
      .text("Include VORNA", 115, 130)
      .text("starting command line", 135, 130)
      .text("into AUTOEXEC.BAT ?", 155, 130)
      .at("Yes", 3, 175, 75, true)
      .at("No", 2, 175, 155);
}

// The summary on the left; of the copy panels, what shows right of it (the summary's shadow
// covers columns 260 to 264), and nothing of a panel where a file was missing.
void expectSummary(const Dump& d, const char* target, const std::set<int>& copied) {
  // A failed ASSERT leaves this helper only; the calling test goes on after it.
  ASSERT_TRUE(d.valid());
  Reference ref;
  drawCopyingAndSummary(ref, target, copied);
  // The regions are given as height, width, top row, left column: here the full height of the
  // summary, without its shadow.
  EXPECT_EQ(ref.differences(d, 200, 260, 0, 0), 0);
  // 68 rows are the directory panel's 35 and the heading's 33; 55 columns are what is left from
  // 265 to 319.
  EXPECT_EQ(ref.differences(d, 68, 55, 0, 265), 0) << "directory and heading panels";
  // A picture with all four panels serves as the counterexample: where a file was missing, the
  // screen must differ widely from it.
  Reference all;
  drawCopyingAndSummary(all, target, {0, 1, 2, 3});
  for (int i = 0; i < 4; ++i) {
    if (copied.count(i)) {
      EXPECT_EQ(ref.differences(d, 33, 55, kCopyPanelRows[i], 265), 0) << kCopyLabels[i];
    } else {
      // Leaves out the first five rows of the 33-row slot, so 28 x 55 = 1540 places are compared,
      // and more than 1000 of them must differ. A few stray differences would not pass as a
      // missing panel.
      EXPECT_GT(all.differences(d, 28, 55, kCopyPanelRows[i] + 5, 265, false), 1000)
          << "no panel for " << kCopyLabels[i];
    }
  }
}

// Meant to be drawn over the summary: rows 0 to 99 and 100 to 153, columns 53 to 268, with the
// texts centred on column 160, the middle of the screen. The delay of 2 minutes is the 2 in the
// AUTOEXEC.BAT line.
void drawConfigured(Reference& ref) {
  ref.panel(100, 216, 0, 53)
      .text("VORNA configured", 13, 160)
      .text("as Screen Saver", 33, 160)
      .text("with screen blank", 53, 160)
      .text("delay 2 min.", 73, 160);
  ref.panel(54, 216, 100, 53)
      .text("Reboot with VORNA?", 109, 160)
      .at("Yes", 3, 129, 118, true)
      .at("No", 2, 129, 175);
}

// The first panel takes exactly the place of the reboot question, the second adds rows 154 to 187.
// The upper configured panel therefore stays visible when this is drawn after it.
void drawFarewell(Reference& ref) {
  ref.panel(54, 216, 100, 53)
      .text("Installation", 109, 160, true)
      .text("complete.", 129, 160, true);
  ref.panel(34, 216, 154, 53).text("Good Bye !", 161, 160);
}

// One run through the whole dialogue: Enter accepts Yes for AUTOEXEC.BAT, Right then Enter chooses
// No to the reboot, and a last Enter leaves the farewell for text mode.
TEST(InstallRun, FromTheWriteProtectedPackageDiskOntoCWithEveryScreen) {
  Pc pc;
  pc.cOptions(":free=100");
  const std::string autoexec = "@ECHO OFF\r\nPROMPT $P$G\r\n";
  writeFile(pc.c() / "AUTOEXEC.BAT", autoexec);
  ASSERT_EQ(pc.run(kToSummary +
                   "dump summary.dump\nsnap summary.png\nkey Enter\nidle\ndump reboot.dump\n"
                   "snap reboot.png\nkey Right\nkey Enter\nidle\ndump farewell.dump\n"
                   "snap farewell.png\nkey Enter\nidle\nexpect-mode 3\ntext end.txt\nquit\n"),
            0)
      << pc.errors;
  expectCopied(packageDisk(), pc.c() / "VORNA");
  // The panels expected follow from what the package disk really holds, so the test also works
  // with a disk that lacks one of the files.
  std::set<int> copied;
  for (int i = 0; i < 4; ++i) {
    if (fs::exists(packageDisk() / kPackageFiles[i])) copied.insert(i);
  }
  expectSummary(pc.dump("summary.dump"), "C:\\VORNA", copied);

  // One reference is built up in the order the installer draws. The reboot screen must be compared
  // before drawFarewell paints over its question.
  Reference question;
  drawCopyingAndSummary(question, "C:\\VORNA", copied);
  drawConfigured(question);
  EXPECT_EQ(question.differences(pc.dump("reboot.dump"), 154, 216, 0, 53), 0);
  drawFarewell(question);
  const Dump farewell = pc.dump("farewell.dump");
  // 188 rows: the 100 of the configured panel that stays, then 54 and 34 of the farewell.
  EXPECT_EQ(question.differences(farewell, 188, 216, 0, 53), 0) << "over the configured panel";
  EXPECT_EQ(question.differences(farewell, 200, 53, 0, 0), 0) << "the summary left of it";
  EXPECT_EQ(pc.lastLine("end.txt"), "C:\\VORNA>") << "the user is left in the new directory";
  // The start line goes in front of the old contents, which follow unchanged down to their CR LF;
  // AUTOEXEC.OLD keeps them alone.
  EXPECT_EQ(readFile(pc.c() / "AUTOEXEC.BAT"), "C:\\VORNA\\VORNA 2\r\n" + autoexec);
  EXPECT_EQ(readFile(pc.c() / "AUTOEXEC.OLD"), autoexec);
  EXPECT_EQ(fs::file_size(packageDisk() / "GO.BAT"), 15u) << "the package disk is unchanged";
}

// With No there is neither a backup file nor a reboot question, so the farewell lies directly on
// the summary and no configured panel is drawn.
TEST(InstallRun, NoToTheStartLineLeavesAutoexecAloneAndTheFarewellOverTheSummary) {
  Pc pc;
  pc.cOptions(":free=100");
  writeFile(pc.c() / "AUTOEXEC.BAT", "REM mine\r\n");
  ASSERT_EQ(pc.run(kToSummary + "key Right\nkey Enter\nidle\ndump farewell.dump\nkey Enter\n"
                                "idle\ntext end.txt\nquit\n"),
            0);
  EXPECT_EQ(readFile(pc.c() / "AUTOEXEC.BAT"), "REM mine\r\n");
  EXPECT_FALSE(fs::exists(pc.c() / "AUTOEXEC.OLD"));
  Reference ref;
  std::set<int> copied;
  for (int i = 0; i < 4; ++i) {
    if (fs::exists(packageDisk() / kPackageFiles[i])) copied.insert(i);
  }
  drawCopyingAndSummary(ref, "C:\\VORNA", copied);
  drawFarewell(ref);
  // The last item drawn highlighted is No: the summary is compared above the farewell only.
  const Dump d = pc.dump("farewell.dump");
  EXPECT_EQ(ref.differences(d, 100, 260, 0, 0), 0) << "the summary's upper part";
  // 88 rows are the farewell's two panels, 54 + 34, from row 100.
  EXPECT_EQ(ref.differences(d, 88, 216, 100, 53), 0) << "the farewell";
  EXPECT_EQ(pc.lastLine("end.txt"), "C:\\VORNA>");
}

// Two machines, one for each place to press Esc. At the reboot question it acts as No; at the
// summary's question it skips the farewell and leaves the current directory unchanged, although
// the files are already installed.
TEST(InstallRun, EscAtTheRebootQuestionLeadsToTheFarewellAndEscOnYesEnds) {
  {
    Pc pc;
    pc.cOptions(":free=100");
    ASSERT_EQ(pc.run(kToSummary + "key Enter\nidle\nkey Esc\nidle\ndump farewell.dump\n"
                                  "key Enter\nidle\ntext end.txt\nquit\n"),
              0);
    Reference ref;
    drawFarewell(ref);
    EXPECT_EQ(ref.differences(pc.dump("farewell.dump"), 88, 216, 100, 53), 0);
    EXPECT_EQ(pc.lastLine("end.txt"), "C:\\VORNA>") << "no reboot";
  }
  {
    Pc pc;
    pc.cOptions(":free=100");
    ASSERT_EQ(pc.run(kToSummary + "key Esc\nidle\nexpect-mode 3\ntext end.txt\nquit\n"), 0);
    EXPECT_EQ(pc.lastLine("end.txt"), "C:\\>") << "ended at once, where the user was";
    EXPECT_TRUE(fs::exists(pc.c() / "VORNA/VORNA.EXE"));
  }
}

// Yes and Yes: the machine boots again, AUTOEXEC.BAT loads the saver from C:\VORNA, and two
// idle minutes (2160 ticks, 118.6 s) later the tubes come.
TEST(InstallRun, YesToTheRebootBootsWithTheSaverLoaded) {
  Pc pc;
  pc.cOptions(":free=100");
  writeFile(pc.c() / "AUTOEXEC.BAT", "ECHO booted\r\n");
  // The two waits bracket the delay: after 100 s, short of 118.6 s, the screen must still be in
  // text mode, and after 130 s in graphics. The installer's command is typed by the script, so
  // that its absence from boot.txt shows the screen was cleared.
  ASSERT_EQ(pc.run("idle\ntype \"A:\\INSTALL\"\nkey Enter\n" + kToSummary +
                       "key Enter\nidle\nkey Enter\nidle\ntext boot.txt\nwait 100s\n"
                       "expect-mode 3\nwait 30s\nexpect-mode 13\nquit\n",
                   ""),
            0);
  const std::string boot = pc.dir.read("boot.txt");
  EXPECT_EQ(boot.find("INSTALL"), std::string::npos) << "a fresh screen after the boot: " << boot;
  // The later searches start here, so the messages must come after the start line. If the line is
  // not found, `loaded` is npos and those searches fail too.
  const size_t loaded = boot.find("C:\\VORNA\\VORNA 2");
  EXPECT_NE(loaded, std::string::npos) << boot;
  EXPECT_NE(boot.find("ScreenSaver loaded.", loaded), std::string::npos) << boot;
  EXPECT_NE(boot.find("booted", loaded), std::string::npos) << boot;
  EXPECT_EQ(pc.lastLine("boot.txt"), "C:\\>");
}

TEST(InstallRun, AnExistingVornaDirectoryKeepsOtherFilesAndGetsEveryPackageFileAnew) {
  Pc pc;
  pc.cOptions(":free=100");
  for (const char* name : kPackageFiles) writeFile(pc.c() / "VORNA" / name, "an older copy");
  writeFile(pc.c() / "VORNA/MINE.TXT", "kept");
  ASSERT_EQ(pc.run(kToSummary + "dump summary.dump\nkey Right\nkey Enter\nidle\nkey Enter\n"
                                "idle\nquit\n"),
            0);
  for (const char* name : kPackageFiles) {
    // A name the package disk lacks is not compared, since nothing replaces the older copy there.
    if (!fs::exists(packageDisk() / name)) continue;
    EXPECT_EQ(readFile(pc.c() / "VORNA" / name), readFile(packageDisk() / name)) << name;
  }
  EXPECT_EQ(readFile(pc.c() / "VORNA/MINE.TXT"), "kept");
  Reference ref;
  // The panel says "created" even though the directory was there before; only its strip right of
  // the summary is still visible.
  ref.panel(35, 212, 0, 108).text("Directory created.", 10, 214);
  EXPECT_EQ(ref.differences(pc.dump("summary.dump"), 35, 55, 0, 265), 0);
}

// A package of our own on A:: VORNA.EXE and INSTALL.EXE, and whatever else is given.
void makePackage(Pc& pc, const std::map<std::string, std::string>& others) {
  // These two are in each package, so index 0 belongs to every expected set built on one. The
  // caller still has to mount pkg as A:.
  writeFile(pc.at("pkg/VORNA.EXE"), imageOf("VORNA"));
  writeFile(pc.at("pkg/INSTALL.EXE"), imageOf("INSTALL"));
  for (const auto& [name, bytes] : others) writeFile(pc.at("pkg") / name, bytes);
}

// Repeatable test bytes. i * 7 alone would repeat every 256 bytes and hide a block copied to the
// wrong place; i / 251 shifts the pattern: byte 0 is 0, byte 256 is 1, byte 65536 is 5.
std::string patterned(size_t n) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 7 + i / 251) & 0xFF);
  return s;
}

// Source and target are the same files here. Creating a target empties it, so a file's contents
// must have been read completely before that, also for the 70000 bytes of the readme.
TEST(InstallRun, FromCVornaItselfEveryFileIsCopiedOntoItselfIntact) {
  Pc pc;
  pc.cOptions(":free=100");
  const fs::path vorna = pc.c() / "VORNA";
  writeFile(vorna / "VORNA.EXE", imageOf("VORNA"));
  writeFile(vorna / "INSTALL.EXE", imageOf("INSTALL"));
  writeFile(vorna / "SETVORNA.EXE", patterned(3000));
  writeFile(vorna / "GO.BAT", "VORNA 5911101\r\n");
  writeFile(vorna / "README.TXT", patterned(70000));
  // Taken before the run, because afterwards there is no untouched source left to compare with.
  const std::map<std::string, std::string> before = {{"VORNA.EXE", readFile(vorna / "VORNA.EXE")},
                                                     {"SETVORNA.EXE", patterned(3000)},
                                                     {"GO.BAT", "VORNA 5911101\r\n"},
                                                     {"README.TXT", patterned(70000)}};
  // Typed at the prompt in C:\VORNA, so the installer starts in the directory it installs to.
  ASSERT_EQ(pc.run("idle\ntype \"CD VORNA\"\nkey Enter\nidle\ntype \"INSTALL\"\nkey Enter\n" +
                       kToSummary +
                       "key Right\nkey Enter\nidle\nkey Enter\nidle\n"
                       "text end.txt\nquit\n",
                   "REM"),
            0);
  for (const auto& [name, bytes] : before) EXPECT_EQ(readFile(vorna / name), bytes) << name;
  EXPECT_EQ(pc.lastLine("end.txt"), "C:\\VORNA>");
}

TEST(InstallRun, WithoutGoBatAndReadmeOnlyTwoFilePanelsAndNoError) {
  Pc pc;
  pc.cOptions(":free=100");
  makePackage(pc, {{"SETVORNA.EXE", "setup"}});
  pc.drive("A=" + pc.at("pkg").string() + ":ro");
  // The script holds no answer to a file error screen: if one came up, it would be in the dump and
  // the summary would not match.
  ASSERT_EQ(pc.run(kToSummary + "dump summary.dump\nquit\n"), 0);
  EXPECT_EQ(namesIn(pc.c() / "VORNA"), (std::set<std::string>{"VORNA.EXE", "SETVORNA.EXE"}));
  EXPECT_EQ(readFile(pc.c() / "VORNA/SETVORNA.EXE"), "setup");
  expectSummary(pc.dump("summary.dump"), "C:\\VORNA", {0, 1});
}

// DOS counts the bytes of a read or write in 16 bits, so 70000 bytes need more than one call; a
// length cut to 16 bits would leave 70000 - 65536 = 4464.
TEST(InstallRun, AFileOfMoreThan65535BytesIsCopiedWhole) {
  Pc pc;
  pc.cOptions(":free=100");
  makePackage(pc, {{"README.TXT", patterned(70000)}, {"GO.BAT", "VORNA 2      \r\n"}});
  pc.drive("A=" + pc.at("pkg").string() + ":ro");
  ASSERT_EQ(pc.run(kToSummary + "dump summary.dump\nquit\n"), 0);
  EXPECT_EQ(fs::file_size(pc.c() / "VORNA/README.TXT"), 70000u);
  EXPECT_EQ(readFile(pc.c() / "VORNA/README.TXT"), patterned(70000));
  // SETVORNA.EXE is not in this package, so the slot at row 101 stays empty between two panels.
  expectSummary(pc.dump("summary.dump"), "C:\\VORNA", {0, 2, 3});
}

TEST(InstallRun, AFileTooLargeForTheMemoryBelowTheScreenStopsWithNotEnoughMemory) {
  Pc pc;
  pc.cOptions(":free=100");
  makePackage(pc, {{"README.TXT", patterned(600000)}});
  pc.drive("A=" + pc.at("pkg").string() + ":ro");
  // The same keys as kToSummary, but the run ends in text mode with the message instead of
  // reaching the summary.
  ASSERT_EQ(pc.run(std::string(kPastBanner) +
                   "key Enter\nidle\nkey Enter\nidle\nexpect-mode 3\ntext oom.txt\nkey Enter\n"
                   "idle\ntext end.txt\nquit\n"),
            0);
  EXPECT_EQ(pc.dir.read("oom.txt").substr(0, 19), "Not enough memory.\n");
  // The file copied before the failure stays installed; the one that did not fit leaves not even
  // an empty file.
  EXPECT_EQ(readFile(pc.c() / "VORNA/VORNA.EXE"), imageOf("VORNA"));
  EXPECT_FALSE(fs::exists(pc.c() / "VORNA/README.TXT")) << "nothing half-copied";
  EXPECT_EQ(pc.lastLine("end.txt").back(), '>');
}

// Host files grow to `bytes` at most while it lives; the signal is ignored, so a write beyond
// comes back short, as on a full disk.
class FileSizeLimit {
 public:
  // Both the limit and an ignored signal pass on to child processes. Without SIG_IGN the default
  // action of SIGXFSZ would kill the writing process.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    savedSignal_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered: an unprivileged process may raise that again up to the hard
    // limit, which the destructor relies on.
    limit.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  // The limit goes first, so that the signal does not regain its old action while the low limit
  // still holds.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, savedSignal_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  sighandler_t savedSignal_{};
  bool ok_ = false;
};

TEST(InstallRun, AFullTargetDiskBringsUpTheFileErrorScreen) {
  for (const char* answer : {"y", "n"}) {
    SCOPED_TRACE(answer);
    Pc pc;
    pc.cOptions(":free=100");
    // Written before the limit is set, or the 150000 bytes would be cut short on the host already.
    makePackage(pc, {{"README.TXT", patterned(150000)}});
    pc.drive("A=" + pc.at("pkg").string() + ":ro");
    // Kept outside the block, so that the limit is lifted again before the results are checked.
    int status = 0;
    {
      const FileSizeLimit limit(100000);  // more than a dump, less than the readme
      ASSERT_TRUE(limit.ok());
      status = pc.run(std::string(kPastBanner) +
                      "key Enter\nidle\nkey Enter\nidle\ndump error.dump\nkey " + answer +
                      "\nidle\ndump after.dump\ntext after.txt\nquit\n");
    }
    ASSERT_EQ(status, 0);
    const Dump error = pc.dump("error.dump");
    ASSERT_TRUE(error.valid());
    EXPECT_TRUE(install_test::showsFileError(error, "File\"C:\\VORNA\\r\""));
    Reference ref;
    ref.panel(35, 212, 0, 108).text("Directory created.", 10, 214);
    ref.panel(33, 212, 35, 108).text("Copying files:", 44, 214, true);
    ref.panel(33, 212, 68, 108).text("VORNA.EXE...", 77, 214);
    ref.panel(33, 212, 167, 108).text("README.TXT...", 176, 214);
    // 66 rows are the heading and the first file panel. The readme's panel is there as well,
    // because it is drawn before the write fails.
    EXPECT_EQ(ref.differences(error, 66, 212, 35, 108), 0);
    EXPECT_EQ(ref.differences(error, 33, 212, 167, 108), 0);
    EXPECT_EQ(readFile(pc.c() / "VORNA/VORNA.EXE"), imageOf("VORNA"));
    EXPECT_LT(fs::file_size(pc.c() / "VORNA/README.TXT"), 150000u);
    const Dump after = pc.dump("after.dump");
    if (answer[0] == 'y') {
      expectSummary(after, "C:\\VORNA", {0, 3});  // the run goes on to the summary
    } else {
      EXPECT_EQ(after.mode(), 3);
      EXPECT_EQ(pc.lastLine("after.txt").back(), '>') << "ended at the prompt";
    }
  }
}

TEST(InstallRun, ASourceThatCannotBeOpenedLeavesTheInstalledCopyAlone) {
  Pc pc;
  pc.cOptions(":free=100");
  makePackage(pc, {{"SETVORNA.EXE", "new setup"}, {"GO.BAT", "VORNA 3      \r\n"}});
  // No write permission: DOS sees a read-only file, which an open for reading and writing
  // refuses.
  fs::permissions(pc.at("pkg/SETVORNA.EXE"), fs::perms::owner_read | fs::perms::group_read);
  writeFile(pc.c() / "VORNA/SETVORNA.EXE", "the installed setup");
  // Mounted without :ro, so the read-only state comes from the one file's permissions and GO.BAT
  // beside it can be opened.
  pc.drive("A=" + pc.at("pkg").string());
  ASSERT_EQ(pc.run(std::string(kPastBanner) +
                   "key Enter\nidle\nkey Enter\nidle\ndump error.dump\nkey y\nidle\n"
                   "dump summary.dump\nquit\n"),
            0);
  // Again ten characters, here of a bare name without a directory: it is the source that failed.
  // The target is not created before the source is open, which is why the installed copy survives.
  EXPECT_TRUE(install_test::showsFileError(pc.dump("error.dump"), "File\"setvorna.e\""));
  EXPECT_EQ(readFile(pc.c() / "VORNA/SETVORNA.EXE"), "the installed setup");
  EXPECT_EQ(readFile(pc.c() / "VORNA/GO.BAT"), "VORNA 3      \r\n") << "the next file is copied";
  expectSummary(pc.dump("summary.dump"), "C:\\VORNA", {0, 1, 2});
}

// A letter naming no drive, or a write-protected drive with or without \VORNA: "Directory
// created." all the same, then the file error screen at each create; Y goes on.
TEST(InstallRun, ATargetThatCannotBeWrittenShowsTheFileErrorAtEachCreate) {
  // Q names no drive, D is write-protected without \VORNA, and E is write-protected with an empty
  // one.
  for (const char letter : {'Q', 'D', 'E'}) {
    SCOPED_TRACE(letter);
    Pc pc;
    pc.cOptions(":free=100");
    makePackage(pc, {{"GO.BAT", "VORNA 2      \r\n"}});
    pc.drive("A=" + pc.at("pkg").string() + ":ro");
    fs::create_directories(pc.at("d"));
    fs::create_directories(pc.at("e/VORNA"));
    pc.drive("D=" + pc.at("d").string() + ":ro");
    pc.drive("E=" + pc.at("e").string() + ":ro");
    const std::string key(1, char(letter - 'A' + 'a'));
    // C in the menu, then the letter typed at the confirmation.
    ASSERT_EQ(pc.run(std::string(kPastBanner) + "key Enter\nidle\nkey " + key +
                     "\nidle\nkey Enter\nidle\ndump first.dump\nkey y\nidle\n"
                     "dump second.dump\nkey y\nidle\ndump summary.dump\nquit\n"),
              0);
    const std::string dir = std::string(1, letter) + ":\\VORNA\\";
    EXPECT_TRUE(install_test::showsFileError(pc.dump("first.dump"), "File\"" + dir + "v\""));
    EXPECT_TRUE(install_test::showsFileError(pc.dump("second.dump"), "File\"" + dir + "g\""));
    // The first eight characters are the directory without its last backslash, for example
    // Q:\VORNA. Both files have their panels although neither was written.
    expectSummary(pc.dump("summary.dump"), dir.substr(0, 8).c_str(), {0, 2});
    EXPECT_FALSE(fs::exists(pc.at("d/VORNA")));
    EXPECT_TRUE(fs::is_empty(pc.at("e/VORNA")));
  }
}

}  // namespace
