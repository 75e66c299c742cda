// The package floppy (build/dos/VORNA.IMG): a labelled 1.44 MB FAT12 image holding the six
// files of the package disk, the very bytes vornapc's A: holds; and the programs on both are
// the DOS executables the build made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/dos_files.h"
#include "tests/support/dosbox.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"VORNA.EXE", "SETVORNA.EXE", "INSTALL.EXE",
                              "DEMO.EXE",  "GO.BAT",       "README.TXT"};

TEST(PackageFloppy, HoldsTheSixFilesOfThePackageDiskUnderItsLabel) {
  const fs::path image = test::dosExecutable("VORNA.IMG");
  const fs::path disk = fs::path(VPC_BINARY_DIR) / "disk";
  ASSERT_TRUE(fs::exists(image));
  EXPECT_EQ(fs::file_size(image), 1474560u);
  test::TempDir scratch;

  const test::CommandResult listing =
      test::runCommand({"mdir", "-i", image.string()}, {}, scratch.path());
  ASSERT_EQ(listing.status, 0) << listing.output;
  EXPECT_NE(listing.output.find("Volume in drive : is VORNA"), std::string::npos) << listing.output;
  EXPECT_NE(listing.output.find("6 files"), std::string::npos) << listing.output;

  for (const char* name : kFiles) {
    SCOPED_TRACE(name);
    const fs::path copied = scratch / name;
    const test::CommandResult copy =
        test::runCommand({"mcopy", "-i", image.string(), std::string("::") + name, copied.string()},
                         {}, scratch.path());
    ASSERT_EQ(copy.status, 0) << copy.output;
    const std::string onDisk = test::readFile(disk / name);
    ASSERT_FALSE(onDisk.empty());
    EXPECT_TRUE(test::readFile(copied) == onDisk) << "the floppy's and build/disk's differ";
  }
}

// As README tells a DOS user: DOSBox mounts the image as drive A: (imgmount a … -t floppy).
TEST(PackageFloppy, DosboxMountsItAsDriveA) {
  test::TempDir dir;
  const fs::path c = dir / "c", scratch = dir / "scratch";
  fs::create_directories(c);
  fs::create_directories(scratch);
  test::DosboxRun run{c,
                      test::dosExecutable("VORNA.IMG"),
                      {"DIR A:\\ > C:\\DIR.TXT", "COPY A:\\GO.BAT C:\\ > NUL"}};
  run.timeoutSeconds = 30;
  const test::DosboxResult result = test::runDosbox(run, scratch);
  ASSERT_FALSE(result.timedOut) << result.log;
  const std::string listing = test::readFile(c / "DIR.TXT");
  EXPECT_NE(listing.find("Directory of A:\\"), std::string::npos) << listing;
  for (const char* name : {"VORNA    EXE", "SETVORNA EXE", "INSTALL  EXE", "DEMO     EXE",
                           "GO       BAT", "README   TXT"}) {
    EXPECT_NE(listing.find(name), std::string::npos) << name << " in\n" << listing;
  }
  EXPECT_NE(listing.find("6 File(s)"), std::string::npos) << listing;
  EXPECT_EQ(test::readFile(c / "GO.BAT"),
            test::readFile(fs::path(VPC_BINARY_DIR) / "disk" / "GO.BAT"));
}

// A program the DOS build does not make (yet) is its image file, which names it to vornapc.
TEST(PackageFloppy, ThePackageDiskHoldsTheDosExecutablesTheBuildMade) {
  for (const char* name : {"VORNA.EXE", "SETVORNA.EXE", "INSTALL.EXE", "DEMO.EXE"}) {
    SCOPED_TRACE(name);
    const std::string onDisk = test::readFile(fs::path(VPC_BINARY_DIR) / "disk" / name);
    if (fs::exists(test::dosExecutable(name))) {
      const std::string built = test::readFile(test::dosExecutable(name));
      ASSERT_EQ(built.substr(0, 2), "MZ");
      EXPECT_TRUE(onDisk == built);
    } else {
      EXPECT_EQ(onDisk.substr(0, 6), "VPCEXE");
    }
  }
}

}  // namespace
