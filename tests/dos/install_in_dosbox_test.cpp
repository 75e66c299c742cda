// INSTALL.EXE in DOSBox from the package floppy on A: onto a host directory as C:, Enter at
// every question: its screens are vornapc's of the same run pixel for pixel, C:\VORNA holds the
// floppy's four files byte for byte, AUTOEXEC.BAT starts with the saver's line and the old one
// is AUTOEXEC.OLD, and the reboot it was asked for ends DOSBox as DOSBox's reboot does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/dos_files.h"
#include "tests/support/dosbox.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kAutoexec = "@ECHO OFF\r\nPROMPT $P$G\r\n";
// The installer's questions as Enter answers them: the drive offered (C:, the only one), Ok,
// Yes to the start line, Yes to the reboot.
constexpr int kQuestions = 4;

// The same run in vornapc, from its package disk on A:, a dump at each question.
void runInVornapc(const test::TempDir& dir) {
  const fs::path c = dir / "vc";
  fs::create_directories(c);
  test::writeFile(c / "AUTOEXEC.BAT", kAutoexec);
  std::string script =
      "idle\ntype \"A:\"\nkey Enter\nidle\ntype \"INSTALL\"\nkey Enter\n"
      "wait 60s\nkey Space\n";
  for (int i = 1; i <= kQuestions; ++i)
    script +=
        "idle\ndump " + (dir / ("vpc" + std::to_string(i) + ".dmp")).string() + "\nkey Enter\n";
  test::writeFile(dir / "install.vpcs", script + "wait 2s\n");
  const test::CommandResult run = test::runCommand(
      {VPC_BINARY_DIR "/host/vornapc", "--frontend", "headless", "--clock", "virtual", "--drive",
       "C=" + c.string(), "--pin-ticks", "1000", "--script", (dir / "install.vpcs").string()},
      {}, dir.path(), 60);
  EXPECT_EQ(run.status, 0) << run.output;
}

TEST(InstallInDosbox, FromTheFloppyOntoCAsInVornapcAndTheRebootEndsDosbox) {
  test::TempDir dir;
  const fs::path c = dir / "c", scratch = dir / "scratch", image = test::dosExecutable("VORNA.IMG");
  fs::create_directories(c);
  fs::create_directories(scratch);
  test::writeFile(c / "AUTOEXEC.BAT", kAutoexec);
  for (const char* helper : {"DUMPKEY.EXE", "POLLKEY.EXE", "TICKPIN.EXE"})
    fs::copy_file(test::dosExecutable(helper), c / helper);
  // The banner looks for a key only once its picture is complete, and drops what its first
  // eight looks find: the key comes at the ninth.
  test::DosboxRun run{c,
                      image,
                      {"TICKPIN 1000", "POLLKEY 9 3920", "DUMPKEY /K:1C0D 1 2 3 4", "A:", "INSTALL",
                       "C:", "ECHO not rebooted > C:\\AFTER.TXT"}};
  run.timeoutSeconds = 60;
  const test::DosboxResult result = test::runDosbox(run, scratch);
  ASSERT_FALSE(result.timedOut) << result.log;
  EXPECT_EQ(test::strayAccess(result), "");
  EXPECT_NE(result.log.find("Reboot requested, quitting now."), std::string::npos) << result.log;
  EXPECT_FALSE(fs::exists(c / "AFTER.TXT"));

  // The four files, as the floppy holds them.
  for (const char* name : {"VORNA.EXE", "SETVORNA.EXE", "GO.BAT", "README.TXT"}) {
    const fs::path fromImage = scratch / name;
    ASSERT_EQ(test::runCommand(
                  {"mcopy", "-i", image.string(), std::string("::") + name, fromImage.string()}, {},
                  scratch)
                  .status,
              0);
    EXPECT_TRUE(test::readFile(c / "VORNA" / name) == test::readFile(fromImage)) << name;
  }
  EXPECT_EQ(test::readFile(c / "AUTOEXEC.BAT"), std::string("C:\\VORNA\\VORNA 2\r\n") + kAutoexec);
  EXPECT_EQ(test::readFile(c / "AUTOEXEC.OLD"), kAutoexec);

  runInVornapc(dir);
  for (int i = 1; i <= kQuestions; ++i) {
    SCOPED_TRACE("question " + std::to_string(i));
    const std::string dos = test::readFile(c / ("DUMP" + std::to_string(i) + ".DMP"));
    const std::string vpc = test::readFile(dir / ("vpc" + std::to_string(i) + ".dmp"));
    ASSERT_EQ(dos.size(), test::kDumpBytes);
    ASSERT_EQ(vpc.size(), test::kDumpBytes);
    EXPECT_EQ(test::differingPixels(dos, vpc), 0) << "pixels differ";
    EXPECT_TRUE(test::samePalette(dos, vpc)) << "the palettes differ";
  }
}

// A round trip: what INSTALL put onto a host directory in vornapc runs in DOSBox from there.
// The saver without a delay: the tubes, ended by a key typed ahead, then its help text.
TEST(InstallInDosbox, WhatVornapcInstalledRunsInDosbox) {
  test::TempDir dir;
  runInVornapc(dir);
  const fs::path c = dir / "vc", scratch = dir / "scratch";
  fs::create_directories(scratch);
  ASSERT_TRUE(fs::exists(c / "VORNA" / "VORNA.EXE"));
  EXPECT_TRUE(test::readFile(c / "VORNA" / "VORNA.EXE") ==
              test::readFile(test::dosExecutable("VORNA.EXE")))
      << "vornapc's C:\\VORNA holds the DOS executable";
  fs::copy_file(test::dosExecutable("KEYS.EXE"), c / "KEYS.EXE");
  test::DosboxRun run{c, {}, {"KEYS x", "C:\\VORNA\\VORNA > C:\\HELP.TXT"}};
  run.timeoutSeconds = 60;
  const test::DosboxResult result = test::runDosbox(run, scratch);
  ASSERT_FALSE(result.timedOut) << result.log;
  EXPECT_NE(test::readFile(c / "HELP.TXT").find("VORNA ScreenSaver Version 1.0"), std::string::npos)
      << test::readFile(c / "HELP.TXT");
}

}  // namespace
