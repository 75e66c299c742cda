// SETVORNA.EXE in DOSBox, run from C:\VORNA as installed: with the banner's key at its first
// stamp (POLLKEY) its main menu is vornapc's, pixel for pixel and in the palette, and Esc at
// the main menu writes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/dosbox.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kDumpBytes = 68780;
constexpr size_t kPixels = 12, kDac = kPixels + 64000;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

const fs::path kDisk = fs::path(VPC_BINARY_DIR) / "disk";
constexpr const char* kAutoexec = "@ECHO OFF\r\nPROMPT $P$G\r\n";

// C:\VORNA as INSTALL leaves it, and an AUTOEXEC.BAT of the user's.
void installInto(const fs::path& c) {
  fs::create_directories(c / "VORNA");
  for (const char* name : {"VORNA.EXE", "SETVORNA.EXE", "GO.BAT", "README.TXT"})
    fs::copy_file(kDisk / name, c / "VORNA" / name);
  writeFile(c / "AUTOEXEC.BAT", kAutoexec);
}

// The main menu as vornapc shows it after the banner's key, from C:\VORNA.
std::string vornapcMainMenu(const test::TempDir& dir) {
  const fs::path c = dir / "vc";
  installInto(c);
  writeFile(dir / "menu.vpcs",
            "idle\ntype \"CD VORNA\"\nkey Enter\nidle\ntype \"SETVORNA\"\nkey Enter\n"
            "key Space\nidle\ndump " +
                (dir / "menu.dmp").string() + "\n");
  const test::CommandResult run = test::runCommand(
      {VPC_BINARY_DIR "/host/vornapc", "--frontend", "headless", "--clock", "virtual", "--drive",
       "C=" + c.string(), "--pin-ticks", "1000", "--script", (dir / "menu.vpcs").string()},
      {}, dir.path(), 60);
  EXPECT_EQ(run.status, 0) << run.output;
  return readFile(dir / "menu.dmp");
}

TEST(SetvornaInDosbox, TheMainMenuIsVornapcsAndEscWritesNothing) {
  test::TempDir dir;
  const fs::path c = dir / "c", scratch = dir / "scratch";
  fs::create_directories(scratch);
  installInto(c);
  for (const char* helper : {"DUMPKEY.EXE", "POLLKEY.EXE", "TICKPIN.EXE"})
    fs::copy_file(test::dosExecutable(helper), c / helper);
  // Space at the banner's first look for a key (its first stamp), as typed ahead in vornapc;
  // the main menu's wait dumped and answered with Esc.
  test::DosboxRun run{
      c, {}, {"TICKPIN 1000", "POLLKEY 1 3920", "DUMPKEY /K:011B 1", "CD VORNA", "SETVORNA"}};
  run.timeoutSeconds = 60;
  const test::DosboxResult result = test::runDosbox(run, scratch);
  ASSERT_FALSE(result.timedOut) << result.log;

  const std::string dos = readFile(c / "DUMP1.DMP");
  ASSERT_EQ(dos.size(), kDumpBytes) << "no dump of the main menu";
  const std::string vpc = vornapcMainMenu(dir);
  ASSERT_EQ(vpc.size(), kDumpBytes);
  EXPECT_EQ(uint8_t(dos[8]), 0x13) << "mode";
  int differing = 0;
  for (size_t i = 0; i < 64000; ++i) differing += dos[kPixels + i] != vpc[kPixels + i];
  EXPECT_EQ(differing, 0) << "pixels of the screen differ";
  EXPECT_TRUE(dos.compare(kDac, 768, vpc, kDac, 768) == 0) << "the palettes differ";

  EXPECT_EQ(readFile(c / "VORNA" / "GO.BAT"), readFile(kDisk / "GO.BAT"));
  EXPECT_EQ(readFile(c / "AUTOEXEC.BAT"), kAutoexec);
  EXPECT_FALSE(fs::exists(c / "AUTOEXEC.OLD"));
}

}  // namespace
