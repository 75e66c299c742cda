// The shell driven by headless scripts with the package disk on A:: COPY with wildcards,
// DIR /W, MEM around the resident saver, PATH, and the saver's output redirected.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/command/cli.h"
#include "tests/support/headless_run.h"

namespace {

// The last test changes the working directory before it uses this path, so a relative
// VPC_SOURCE_DIR would no longer lead to the scripts there.
const std::string scripts = std::string(VPC_SOURCE_DIR) + "/tests/host/scripts/";

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ShellScript, CopyThePackageDiskAndListItWide) {
  test::TempDir dir;
  // ASSERT ends the test on a failed run, since the checks below only read what the run left
  // behind.
  ASSERT_EQ(test::runHeadless(dir, scripts + "shell_copy_dir.vpc", "MD C:\\PKG"), 0);
  for (const char* name : {"VORNA.EXE", "DEMO.EXE"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / "c" / "PKG" / name)) << name;
  }
  const std::string shown = dir.read("copy.txt");
  EXPECT_TRUE(contains(shown, "A:\\VORNA.EXE\n")) << shown;
  // The number before this text is left open, so the check does not depend on how many files the
  // disk holds.
  EXPECT_TRUE(contains(shown, " file(s) copied\n")) << shown;
  // Each entry of the wide list is padded to 16 columns: "[.]" and 13 blanks, "[..]" and 12.
  EXPECT_TRUE(contains(shown, "[.]             [..]            ")) << shown;
  EXPECT_TRUE(contains(shown, "VORNA.EXE")) << shown;
}

TEST(ShellScript, MemShowsTheResidentSaverFoundAlongThePath) {
  test::TempDir dir;
  ASSERT_EQ(test::runHeadless(dir, scripts + "shell_mem_vorna.vpc", "CD \\"), 0);
  EXPECT_TRUE(contains(dir.read("loaded.txt"), "ScreenSaver loaded.")) << dir.read("loaded.txt");
  const std::string before = dir.read("c/BEFORE.TXT"), after = dir.read("c/AFTER.TXT");
  // The blanks on both sides match a row of MEM's table rather than any mention of the name.
  EXPECT_FALSE(contains(before, "  VORNA ")) << before;
  // 29744 / 1024 = 29.05, shown as 29.0K.
  EXPECT_TRUE(contains(after, "  VORNA              29744      ( 29.0K)")) << after;
  EXPECT_TRUE(contains(after, "655360 bytes total conventional memory")) << after;
}

TEST(ShellScript, TheSaversHelpTextGoesWhereItIsRedirected) {
  test::TempDir dir;
  ASSERT_EQ(
      test::runHeadless(dir, scripts + "shell_vorna_redirected.vpc", "A:\\VORNA > C:\\OUT.TXT"), 0);
  const std::string out = dir.read("c/OUT.TXT");
  EXPECT_TRUE(contains(out, "VORNA ScreenSaver Version 1.0")) << out;
  EXPECT_TRUE(contains(out, "For example: VORNA 2 (for 2 minutes).")) << out;
  EXPECT_FALSE(contains(dir.read("screen.txt"), "VORNA ScreenSaver")) << "not on the screen";
}

TEST(ShellScript, ARealisticAutoexecBootsToItsPromptWithTheSaverResident) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "c");
  // C:\NOSUCH.SYS does not exist, so the GOTO is not taken and VORNA 2 runs; BLASTER is set, so
  // "no sound" must not appear.
  dir.write("c/AUTOEXEC.BAT",
            "@ECHO OFF\r\nPROMPT [$P]$G\r\nPATH C:\\DOS;A:\\\r\nSET BLASTER=A220,I5\r\n"
            "IF EXIST C:\\NOSUCH.SYS GOTO skip\r\nVORNA 2\r\n:skip\r\n"
            "IF \"%BLASTER%\"==\"\" ECHO no sound\r\nECHO Ready.\r\n");
  // Without --run the shell runs C:\AUTOEXEC.BAT; the script's files land in `dir`.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::ostringstream out, err;
  const int status =
      host::vornapcMain({"--frontend", "headless", "--clock", "virtual", "--drive",
                         "C=" + (dir / "c").string(), "--script", scripts + "shell_autoexec.vpc"},
                        out, err);
  // The working directory belongs to the whole process, so it is put back before the ASSERT, which
  // would otherwise leave the test with later ones still running in `dir`.
  std::filesystem::current_path(before);
  ASSERT_EQ(status, 0) << err.str();
  const std::string boot = dir.read("boot.txt");
  // One unbroken match also proves the order and that @ECHO OFF kept the commands themselves off
  // the screen. The 2 min. is VORNA's argument, and PROMPT [$P]$G gives [C:\]> in the root.
  EXPECT_TRUE(contains(boot, "ScreenSaver loaded.\nScreen blank delay - 2 min.\nReady.\n\n[C:\\]>"))
      << boot;
  EXPECT_FALSE(contains(boot, "no sound")) << boot;
  EXPECT_TRUE(contains(dir.read("c/MEM.TXT"), "  VORNA ")) << dir.read("c/MEM.TXT");
}

}  // namespace
