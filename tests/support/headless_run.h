#pragma once
// Runs vornapc headless under the virtual clock in `dir` (where the script's files land),
// with an empty C: drive and `command` typed at the prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "host/command/cli.h"
#include "tests/support/temp_dir.h"

namespace test {

inline int runHeadless(const TempDir& dir, const std::string& scriptPath,
                       const std::string& command) {
  std::filesystem::create_directories(dir / "c");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::ostringstream out, err;
  const int status =
      host::vornapcMain({"--frontend", "headless", "--clock", "virtual", "--drive",
                         "C=" + (dir / "c").string(), "--script", scriptPath, "--run", command},
                        out, err);
  std::filesystem::current_path(before);
  EXPECT_EQ(err.str(), "");
  return status;
}

}  // namespace test
