// A write that DOS completes only in part (a full disk) is a failed write.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/dos/dos.h"
#include "platform/services.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"
#include "tests/support/test_program.h"

namespace {

namespace fs = std::filesystem;

TEST(ShortWrite, BringsUpTheFileErrorScreenAndYSkipsTheRest) {
  const test::TempDir temp;
  const fs::path& dir = temp.path();
  {
    test::TestProgram<platform::Process> t(0x1000, test::virtualClock(), [&](machine::Dos& dos) {
      machine::DriveConfig c;
      c.hostDirectory = dir;
      dos.addDrive(c);
    });
    platform::Process& p = t.p();
    p.savedKeyboardVector = t.m.vector(0x09);
    const uint16_t h = platform::createFile(p, "C:\\FULL.TXT");
    const std::vector<uint8_t> bytes(100, 'x');
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the host writes the 60 bytes that fit and reports a short count.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit cap = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    cap.rlim_cur = 60;  // the disk is full after 60 bytes
    setrlimit(RLIMIT_FSIZE, &cap);
    t.keys.key(platform::kScanY, 'y');
    const uint16_t put = platform::writeFile(p, h, bytes);
    // The limit holds for the whole test process, so it is lifted right after the one write it is
    // meant for.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    platform::closeFile(p, h);

    // The caller still gets the partial count, and the flag is what marks the write as failed.
    EXPECT_EQ(put, 60);
    EXPECT_TRUE(p.fileErrorFlag);
    EXPECT_EQ(t.keys.left(), 0u);
    std::string row;
    for (int c = 0; c < 16; ++c) row.push_back(char(t.m.memory().read8({0xB800, uint16_t(c * 2)})));
    EXPECT_EQ(row, "File i/o ERROR !");
    EXPECT_EQ(fs::file_size(dir / "FULL.TXT"), 60u);
  }
  // Runs after the inner block, when the machine using the directory has been destroyed.
  fs::remove_all(dir);
}

}  // namespace
