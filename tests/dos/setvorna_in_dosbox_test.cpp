// SETVORNA.EXE in DOSBox, run from C:\VORNA as installed, beside the same run in vornapc: the
// banner's key at its first stamp (POLLKEY, as typed ahead in vornapc), then every key at a
// wait for one (FEEDKEY, as a script's idle before each key). The menus are vornapc's pixel
// for pixel and in the palette, and what the keys save (GO.BAT, the start line in
// AUTOEXEC.BAT and AUTOEXEC.OLD) is what vornapc writes, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/dos_files.h"
#include "tests/support/dosbox.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDisk = fs::path(VPC_BINARY_DIR) / "disk";
constexpr const char* kAutoexec = "@ECHO OFF\r\nPROMPT $P$G\r\n";
constexpr const char* kHelpers[] = {"DUMPKEY.EXE", "FEEDKEY.EXE", "POLLKEY.EXE", "TICKPIN.EXE"};

// A key as FEEDKEY takes it (scan code and character) and as a vornapc script names it.
struct Key {
  const char* code;
  const char* name;
};
constexpr Key kDown{"5000", "Down"}, kUp{"4800", "Up"}, kRight{"4D00", "Right"},
    kEnter{"1C0D", "Enter"}, kEsc{"011B", "Esc"};

// C:\VORNA as INSTALL leaves it, and an AUTOEXEC.BAT of the user's.
void installInto(const fs::path& c) {
  fs::create_directories(c / "VORNA");
  for (const char* name : {"VORNA.EXE", "SETVORNA.EXE", "GO.BAT", "README.TXT"})
    fs::copy_file(kDisk / name, c / "VORNA" / name);
  test::writeFile(c / "AUTOEXEC.BAT", kAutoexec);
}

// The drive's files as SETVORNA left them, without the rig's helpers and dumps.
std::map<std::string, std::string> savedFiles(const fs::path& c) {
  return test::filesUnder(c, [](const std::string& name) {
    for (const char* helper : kHelpers)
      if (name == helper) return true;
    return name.ends_with(".DMP") || name.ends_with(".dmp");
  });
}

// One run of SETVORNA: its keys after the banner's, and the waits (counted from the first
// after the banner, one a key) to dump before their key.
struct Session {
  std::vector<Key> keys;
  std::vector<int> dumpsAt;
};

// In DOSBox on `c`; the dumps are c/DUMPn.DMP.
void runInDosbox(const fs::path& c, const fs::path& scratch, const Session& s) {
  for (const char* helper : kHelpers) fs::copy_file(test::dosExecutable(helper), c / helper);
  std::string feed = "FEEDKEY", dumps = "DUMPKEY /N";
  for (const Key& key : s.keys) feed += std::string(" ") + key.code;
  for (int wait : s.dumpsAt) dumps += " " + std::to_string(wait);
  std::vector<std::string> commands = {"TICKPIN 1000", "POLLKEY 1 3920", feed};
  // Above FEEDKEY, so a wait is dumped before its key comes.
  if (!s.dumpsAt.empty()) commands.push_back(dumps);
  for (const char* line : {"CD VORNA", "SETVORNA", "CD \\", "ECHO ended > ENDED.TXT"})
    commands.push_back(line);
  test::DosboxRun run{c, {}, commands};
  run.timeoutSeconds = 60;
  const test::DosboxResult result = test::runDosbox(run, scratch);
  ASSERT_FALSE(result.timedOut) << result.log;
  EXPECT_EQ(test::strayAccess(result), "");
  ASSERT_TRUE(fs::exists(c / "ENDED.TXT")) << "SETVORNA did not end";
  fs::remove(c / "ENDED.TXT");
}

// In vornapc on `c`, from C:\VORNA; the dumps are dir/vpcN.dmp.
void runInVornapc(const test::TempDir& dir, const fs::path& c, const Session& s) {
  std::string script =
      "idle\ntype \"CD VORNA\"\nkey Enter\nidle\ntype \"SETVORNA\"\nkey Enter\nkey Space\n";
  for (size_t i = 0; i < s.keys.size(); ++i) {
    const int wait = int(i) + 1;
    script += "idle\n";
    for (int at : s.dumpsAt)
      if (at == wait)
        script += "dump " + (dir / ("vpc" + std::to_string(wait) + ".dmp")).string() + "\n";
    script += std::string("key ") + s.keys[i].name + "\n";
  }
  test::writeFile(dir / "setvorna.vpcs", script + "idle\n");
  const test::CommandResult run = test::runCommand(
      {VPC_BINARY_DIR "/host/vornapc", "--frontend", "headless", "--clock", "virtual", "--drive",
       "C=" + c.string(), "--pin-ticks", "1000", "--script", (dir / "setvorna.vpcs").string()},
      {}, dir.path(), 60);
  ASSERT_EQ(run.status, 0) << run.output;
}

// Both runs from the same C:; each dump of DOSBox's is vornapc's pixel for pixel. The files
// of each drive afterwards: DOSBox's, then vornapc's.
struct BothRuns {
  std::map<std::string, std::string> dosbox, vornapc;
};
BothRuns runBoth(const test::TempDir& dir, const Session& s) {
  const fs::path c = dir / "c", vc = dir / "vc", scratch = dir / "scratch";
  fs::create_directories(scratch);
  installInto(c);
  installInto(vc);
  BothRuns files;
  runInDosbox(c, scratch, s);
  runInVornapc(dir, vc, s);
  if (::testing::Test::HasFatalFailure()) return files;
  for (int wait : s.dumpsAt) {
    SCOPED_TRACE("the dump at wait " + std::to_string(wait));
    const std::string dos = test::readFile(c / ("DUMP" + std::to_string(wait) + ".DMP"));
    const std::string vpc = test::readFile(dir / ("vpc" + std::to_string(wait) + ".dmp"));
    EXPECT_EQ(dos.size(), test::kDumpBytes);
    EXPECT_EQ(vpc.size(), test::kDumpBytes);
    if (dos.size() != test::kDumpBytes || vpc.size() != test::kDumpBytes) continue;
    EXPECT_EQ(uint8_t(dos[8]), 0x13) << "mode";
    EXPECT_EQ(test::differingPixels(dos, vpc), 0) << "pixels of the screen differ";
    EXPECT_TRUE(test::samePalette(dos, vpc)) << "the palettes differ";
  }
  files.dosbox = savedFiles(c);
  files.vornapc = savedFiles(vc);
  return files;
}

// The main menu after the banner (Esc there, and what that writes, is esc_in_dosbox_test's).
TEST(SetvornaInDosbox, TheMainMenuIsVornapcs) {
  test::TempDir dir;
  runBoth(dir, {{kEsc}, {1}});
}

// Two parameters changed, Vorna number to Two in the parameters menu and the screen saver's
// delay to 4 minutes, then Save and No to the start line: GO.BAT as vornapc writes it, and
// nothing else changed. The parameters menu after the change and the insert question after
// saving are vornapc's screens.
TEST(SetvornaInDosbox, AParameterChangedAndSavedWritesVornapcsGoBat) {
  test::TempDir dir;
  const Session s{{kDown, kEnter,           // Parameters
                   kDown, kEnter,           // Vorna number-
                   kUp, kEnter,             // Two (from Random)
                   kEsc,                    // back to the main menu, on Show VORNA
                   kDown, kDown, kEnter,    // Screen Saver
                   kEnter,                  // ON
                   kRight, kRight, kEnter,  // 4 minutes (from 2)
                   kEnter,                  // Save, highlighted now
                   kRight, kEnter,          // No start line
                   kEsc},                   // the main menu, on Quit: out
                  {7, 16}};
  const BothRuns files = runBoth(dir, s);
  ASSERT_FALSE(HasFatalFailure());
  const std::string saved =
      files.dosbox.count("VORNA/GO.BAT") ? files.dosbox.at("VORNA/GO.BAT") : "";
  EXPECT_NE(saved, test::readFile(kDisk / "GO.BAT")) << "nothing changed";
  EXPECT_EQ(files.dosbox, files.vornapc);
  EXPECT_EQ(files.dosbox.at("AUTOEXEC.BAT"), kAutoexec);
}

// Save, then Yes to the start line and No to the reboot: AUTOEXEC.BAT begins with the saver's
// line and AUTOEXEC.OLD holds the old file, both as vornapc writes them.
TEST(SetvornaInDosbox, TheStartLineGoesIntoAutoexecAsInVornapc) {
  test::TempDir dir;
  const Session s{{kDown, kDown, kDown, kEnter,  // Save
                   kEnter,                       // Yes, insert
                   kRight, kEnter,               // No reboot
                   kEsc},
                  {}};
  const BothRuns files = runBoth(dir, s);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(files.dosbox, files.vornapc);
  ASSERT_TRUE(files.dosbox.count("AUTOEXEC.BAT"));
  const std::string autoexec = files.dosbox.at("AUTOEXEC.BAT");
  EXPECT_EQ(autoexec.substr(0, autoexec.find('\n') + 1), "C:\\VORNA\\VORNA 2      \r\n");
  EXPECT_EQ(autoexec.substr(autoexec.find('\n') + 1), kAutoexec);
  ASSERT_TRUE(files.dosbox.count("AUTOEXEC.OLD"));
  EXPECT_EQ(files.dosbox.at("AUTOEXEC.OLD"), kAutoexec);
}

}  // namespace
