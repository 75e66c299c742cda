// A package program in DOSBox is handed the full path DOS ran it by, here from another
// directory than the current one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/dos_files.h"
#include "tests/support/dosbox.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(LaunchPathInDosbox, IsTheFullPathItWasRunBy) {
  test::TempDir dir;
  const fs::path c = dir / "c", scratch = dir / "scratch";
  fs::create_directories(c / "SUB");
  fs::create_directories(scratch);
  fs::copy_file(test::dosExecutable("LAUNCHP.EXE"), c / "SUB" / "X.EXE");
  const test::DosboxResult result = test::runDosbox({c, {}, {"SUB\\X"}}, scratch);
  ASSERT_FALSE(result.timedOut) << result.log;
  EXPECT_EQ(test::readFile(c / "LAUNCH.TXT"), "C:\\SUB\\X.EXE") << result.log;
}

}  // namespace
