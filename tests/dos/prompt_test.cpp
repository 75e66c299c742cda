// A resident show at DOSBox's prompt with real keys (through the X server, so INT 09h and the
// keyboard handler run): ACTTEST (dos/rig/acttest.cpp, the saver's DOS handler pieces) comes
// over a half-typed command line after its idle ticks; a key ends it, that key does not reach
// the line, the screen comes back byte for byte, and Enter runs the command. DUMPKEY (no keys
// of its own) dumps the screen at the shell's and the show's waits for a key.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "tests/host/x_test_server.h"
#include "tests/support/dos_files.h"
#include "tests/support/dosbox.h"
#include "tests/support/dosbox_x.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string row(const std::string& dump, int r) {
  return dump.substr(test::kDumpText + size_t(r) * 160, 160);
}

TEST(PromptInDosbox, TheShowComesOverAHalfTypedLineAndAKeyGivesItBackUnchanged) {
  const test::DosDrive drive({"ACTTEST.EXE", "DUMPKEY.EXE", "PITFAST.EXE"});
  const fs::path &c = drive.c, &scratch = drive.scratch;
  test::XDisplay x;
  ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
  ASSERT_TRUE(x.open());
  // Waits for a key: 1 the prompt, 2 to 8 after each of "echo hi", 9 the show's, 10 the
  // prompt after the command. 300 ticks eight times as fast: about two seconds.
  test::DosboxRun run{c, {}, {"PITFAST 8", "ACTTEST 300", "DUMPKEY /N 8 9 10"}};
  run.exitAtEnd = false;
  run.timeoutSeconds = 40;
  test::Dosbox dosbox(run, scratch, x.name());
  ASSERT_TRUE(dosbox.started());
  ASSERT_TRUE(test_frontend::eventually(
      [&] { return fs::exists(c / "DUMPKEY.EXE") && dosbox.running(); }, std::chrono::seconds(5)));
  test::XKeys keys(x.name(), dosbox.pid(), scratch);
  ASSERT_TRUE(keys.found()) << "no DOSBox window on " << x.name();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the first key would be lost
  EXPECT_TRUE(keys.type({"e", "c", "h", "o", "space", "h", "i"}));
  ASSERT_TRUE(test::waitForFile(dosbox, c / "DUMP8.DMP", test::kDumpBytes)) << "the line was typed";
  ASSERT_TRUE(test::waitForFile(dosbox, c / "DUMP9.DMP", test::kDumpBytes)) << "the show came";
  EXPECT_TRUE(keys.type({"x", "Return"}, 200));
  ASSERT_TRUE(test::waitForFile(dosbox, c / "DUMP10.DMP", test::kDumpBytes)) << "the next prompt";
  EXPECT_TRUE(keys.type({"e", "x", "i", "t", "Return"}));
  const test::DosboxResult result = dosbox.finish();
  EXPECT_FALSE(result.timedOut) << result.log;

  const std::string line = test::readFile(c / "DUMP8.DMP"), show = test::readFile(c / "DUMP9.DMP"),
                    after = test::readFile(c / "DUMP10.DMP");
  EXPECT_EQ(line.substr(8, 4), std::string("\x03\x00\x18\x0B", 4)) << "mode 3, cursor 24,11";
  EXPECT_EQ(test::characters(line, 24), "C:\\>echo hi");
  EXPECT_EQ(show[8], '\x13') << "the show in mode 13h";
  // Back at the prompt: "echo hi" ran and printed "hi" (then the shell's blank line), the x
  // went to the show; everything above is the screen of before, byte for byte, three lines up.
  EXPECT_EQ(after.substr(8, 4), std::string("\x03\x00\x18\x04", 4));
  EXPECT_EQ(test::characters(after, 21), "C:\\>echo hi");
  EXPECT_EQ(test::characters(after, 22), "hi");
  EXPECT_EQ(test::characters(after, 23), "");
  EXPECT_EQ(test::characters(after, 24), "C:\\>");
  for (int r = 0; r < 21; ++r) EXPECT_EQ(row(after, r), row(line, r + 3)) << "row " << r;
}

}  // namespace
