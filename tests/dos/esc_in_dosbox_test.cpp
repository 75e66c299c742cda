// Esc in DOSBox, wherever it is the answer, ends INSTALL or leaves SETVORNA's question and
// writes nothing: every file of C: as it was before the run, byte for byte (no \VORNA made, no
// GO.BAT changed, AUTOEXEC.BAT as it was, no AUTOEXEC.OLD).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/dos_files.h"
#include "tests/support/dosbox.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kHelpers[] = {"DUMPKEY.EXE", "FEEDKEY.EXE", "POLLKEY.EXE"};

struct EscCase {
  const char* name;
  bool installed;  // C:\VORNA as INSTALL leaves it; SETVORNA runs from there
  std::vector<std::string> commands;
};

// A failure names the case, not its bytes.
void PrintTo(const EscCase& k, std::ostream* out) {
  *out << k.name;
}

class EscInDosbox : public ::testing::TestWithParam<EscCase> {};

TEST_P(EscInDosbox, WritesNothing) {
  const EscCase& k = GetParam();
  test::TempDir dir;
  const fs::path c = dir / "c", scratch = dir / "scratch";
  fs::create_directories(c);
  fs::create_directories(scratch);
  test::writeFile(c / "AUTOEXEC.BAT", "@ECHO OFF\r\nPROMPT $P$G\r\n");
  if (k.installed) {
    fs::create_directories(c / "VORNA");
    for (const char* name : {"VORNA.EXE", "SETVORNA.EXE", "GO.BAT", "README.TXT"})
      fs::copy_file(fs::path(VPC_BINARY_DIR) / "disk" / name, c / "VORNA" / name);
  }
  const auto before = test::filesUnder(c);
  for (const char* helper : kHelpers) fs::copy_file(test::dosExecutable(helper), c / helper);

  std::vector<std::string> commands = k.commands;
  commands.push_back("C:");
  commands.push_back("CD \\");
  commands.push_back("ECHO ended > C:\\ENDED.TXT");
  test::DosboxRun run{c, test::dosExecutable("VORNA.IMG"), commands};
  run.timeoutSeconds = 60;
  const test::DosboxResult result = test::runDosbox(run, scratch);
  ASSERT_FALSE(result.timedOut) << result.log;
  EXPECT_EQ(test::strayAccess(result), "");
  EXPECT_TRUE(fs::exists(c / "ENDED.TXT")) << "the program did not end";
  EXPECT_EQ(test::filesUnder(c,
                             [](const std::string& name) {
                               for (const char* helper : kHelpers)
                                 if (name == helper) return true;
                               return name == "ENDED.TXT";
                             }),
            before);
}

// SETVORNA from C:\VORNA: the banner's Space at its first stamp, then FEEDKEY's keys one at
// each wait (5000 Down, 4800 Up, 4D00 Right, 1C0D Enter, 011B Esc).
std::vector<std::string> setvornaWith(const std::string& keys) {
  return {"POLLKEY 1 3920", "FEEDKEY " + keys, "CD VORNA", "SETVORNA"};
}

INSTANTIATE_TEST_SUITE_P(
    Programs, EscInDosbox,
    ::testing::Values(
        EscCase{"InstallAtTheBanner", false, {"POLLKEY 9 011B", "A:", "INSTALL"}},
        EscCase{"InstallAtTheDriveQuestionAndAfter",
                false,
                {"POLLKEY 9 3920", "DUMPKEY /P /K:011B", "A:", "INSTALL"}},
        EscCase{"SetvornaAtTheBanner", false, {"POLLKEY 1 011B", "A:", "SETVORNA"}},
        EscCase{"SetvornaAtTheMainMenu", true, setvornaWith("011B")},
        // Vorna number changed to Two (Esc takes the list's entry), then Esc out unsaved.
        EscCase{"SetvornaInAListAndTheParametersMenu", true,
                setvornaWith("5000 1C0D 5000 1C0D 4800 011B 011B 011B")},
        // Screen Saver: OFF highlighted, Esc; then ON and a delay highlighted, Esc.
        EscCase{"SetvornaAtTheSaversOnOff", true, setvornaWith("5000 5000 1C0D 4D00 011B 011B")},
        EscCase{"SetvornaAtTheDelay", true, setvornaWith("5000 5000 1C0D 1C0D 4D00 011B 011B")},
        // "Really quit?" takes its highlighted Yes.
        EscCase{"SetvornaAtTheQuitQuestion", true, setvornaWith("4800 1C0D 011B")},
        // Save rewrites GO.BAT with what it held; Esc at the start line's question.
        EscCase{"SetvornaAtTheStartLineQuestion", true,
                setvornaWith("5000 5000 5000 1C0D 011B 011B")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
