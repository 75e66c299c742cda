// The start line put first into C:\AUTOEXEC.BAT: old files and what becomes of them, byte for
// byte; the file error screen on a read-only drive, a read-only file and a full disk.
#include "setup/start_line.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/drives.h"
#include "machine/dos/dos.h"
#include "machine/programs.h"
#include "platform/services.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_program.h"

namespace {

namespace fs = std::filesystem;
using setup::StartLineForm;

const std::string kCrLf = "\r\n";
const std::string kParams = "5      ";
// The setup form from the root of C: with the delay 5.
const std::string kRootLine = "C:\\VORNA " + kParams + kCrLf;

// On a tmpfs where there is one: ten thousand rewrites are mostly directory work.
fs::path fastTempBase() {
  std::error_code ignored;
  return fs::is_directory("/dev/shm", ignored) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

std::optional<std::string> slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A program on a machine with C: (and D:) in temporary directories.
class StartLineTest : public ::testing::Test {
 protected:
  explicit StartLineTest(bool readOnlyC = false)
      : t(0x1000, test::virtualClock(), [this, readOnlyC](machine::Dos& dos) {
          machine::DriveConfig c;
          c.hostDirectory = c_.path();
          c.readOnly = readOnlyC;
          dos.addDrive(c);
          machine::DriveConfig d;
          d.letter = 'D';
          d.hostDirectory = d_.path();
          dos.addDrive(d);
        }) {
    t.p().savedKeyboardVector = t.m.vector(0x09);
  }

  void putOld(const std::string& contents, const char* name = "AUTOEXEC.BAT") {
    std::ofstream(c_.path() / name, std::ios::binary) << contents;
  }
  std::optional<std::string> bat() { return slurp(c_.path() / "AUTOEXEC.BAT"); }
  std::optional<std::string> old() { return slurp(c_.path() / "AUTOEXEC.OLD"); }
  void insert(const std::string& text = kParams, StartLineForm form = StartLineForm::kSetup) {
    setup::insertStartLine(t.p(), text.c_str(), form);
  }
  void answerFileErrors(int times) {
    for (int i = 0; i < times; ++i) t.keys.key(platform::kScanY, 'y');
  }
  std::string textRow(int row) {
    std::string s;
    for (int c = 0; c < 80; ++c) {
      s.push_back(char(t.m.memory().read8({0xB800, uint16_t((row * 80 + c) * 2)})));
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  test::TempDir c_{fastTempBase()};
  test::TempDir d_{fastTempBase()};
  test::TestProgram<platform::Process> t;
};

struct Case {
  const char* name;
  std::string before;    // C:\AUTOEXEC.BAT before
  std::string expected;  // C:\AUTOEXEC.BAT after, without the start line
  std::string oldFile;   // C:\AUTOEXEC.OLD after
};

TEST_F(StartLineTest, OldFilesBecomeTheStartLineAndTheirUnmarkedLines) {
  const std::string a300(300, 'a');
  std::string split(300, 'b');
  split.replace(78, 5, "VORNA");  // across the 81st byte
  std::string deep(300, 'c');
  deep.replace(250, 5, "vorna");
  const std::vector<Case> cases = {
      {"old start line in the middle", "PROMPT $P$G\r\nC:\\VORNA\\VORNA 2\r\nSET X=1\r\n",
       "PROMPT $P$G\r\nSET X=1\r\n", "PROMPT $P$G\r\nC:\\VORNA\\VORNA 2\r\nSET X=1\r\n"},
      {"a PATH naming the saver's directory", "@ECHO OFF\r\npath c:\\dos;c:\\vorna\r\nWIN\r\n",
       "@ECHO OFF\r\nWIN\r\n", "@ECHO OFF\r\npath c:\\dos;c:\\vorna\r\nWIN\r\n"},
      {"mixed case is kept", "REM Vorna was here\r\nrem vOrNa\r\n",
       "REM Vorna was here\r\nrem vOrNa\r\n", "REM Vorna was here\r\nrem vOrNa\r\n"},
      {"no final CR LF", "ECHO hi", "ECHO hi\r\n", "ECHO hi\r\n"},
      {"last line ends in LF alone", "A\r\nB\n", "A\r\nB\n\r\n", "A\r\nB\n\r\n"},
      {"empty", "", "", ""},
      {"one byte is copied as it is", "X", "X", "X"},
      {"two bytes, CR first", "\r\n", "\r\n", "\r\n"},
      {"a 300-byte line without a marker", a300 + kCrLf + "END\r\n", a300 + kCrLf + "END\r\n",
       a300 + kCrLf + "END\r\n"},
      {"a 300-byte line with a marker deep inside", deep + kCrLf + "END\r\n", "END\r\n",
       deep + kCrLf + "END\r\n"},
      {"a marker across the 81st byte", split + kCrLf + "END\r\n", "END\r\n",
       split + kCrLf + "END\r\n"},
      {"LF-only lines", "A\nC:\\VORNA\\VORNA 2\nB\n", "A\nB\n\r\n",
       "A\nC:\\VORNA\\VORNA 2\nB\n\r\n"},
      {"CR alone is no line end", "KEEP\rVORNA\r\nNEXT\r\n", "NEXT\r\n", "KEEP\rVORNA\r\nNEXT\r\n"},
      {"NUL and bytes from 80h", std::string("\0\xff\x80\xe9 caf\x82\r\n\0 VORNA\r\n", 20),
       std::string("\0\xff\x80\xe9 caf\x82\r\n", 11),
       std::string("\0\xff\x80\xe9 caf\x82\r\n\0 VORNA\r\n", 20)},
      {"a marker in the last line without line end", "A\r\nvorna", "A\r\n", "A\r\nvorna\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putOld(c.before);
    fs::remove(c_.path() / "AUTOEXEC.OLD");
    insert();
    EXPECT_EQ(bat(), kRootLine + c.expected);
    EXPECT_EQ(old(), c.oldFile);
  }
}

TEST_F(StartLineTest, TwiceInARowKeepsOneStartLineAndOneGeneration) {
  putOld("PROMPT $P$G\r\n");
  insert("2      ");
  insert(kParams);
  EXPECT_EQ(bat(), kRootLine + "PROMPT $P$G\r\n");
  EXPECT_EQ(old(), "C:\\VORNA 2      \r\nPROMPT $P$G\r\n") << "the first run's result";
}

// The AUTOEXEC.BAT a new drive C: greets with: once the start line is in, the lines that
// offer to load the saver are gone and the welcome, the way to the installed saver and the
// rest of the greeting remain.
TEST_F(StartLineTest, TheFirstBootsGreetingKeepsItsWelcome) {
  machine::ProgramRegistry programs;
  for (const char* name : {"VORNA", "DEMO", "INSTALL", "SETVORNA"}) {
    programs.add({name, 16, [](machine::ProgramLaunch&) {}});
  }
  const std::string greeting = host::greetingAutoexec(programs);
  putOld(greeting);
  insert();
  const std::string after = bat().value_or("");
  EXPECT_EQ(after.rfind(kRootLine + "@ECHO OFF\r\nECHO Welcome", 0), 0u) << after;
  EXPECT_EQ(after.find("A:\\VORNA"), std::string::npos) << after;
  EXPECT_NE(after.find("A:\\INSTALL"), std::string::npos) << after;
  EXPECT_NE(after.find("ECHO   CD \\Vorna "), std::string::npos) << "the way to the saver";
  EXPECT_EQ(old(), greeting);
}

TEST_F(StartLineTest, WithoutAutoexecNothingIsCreatedOrRenamed) {
  putOld("kept\r\n", "AUTOEXEC.OLD");
  insert();
  EXPECT_EQ(bat(), std::nullopt);
  EXPECT_EQ(old(), "kept\r\n");
}

TEST_F(StartLineTest, TheSetupFormNamesItsCurrentDirectory) {
  putOld("PATH C:\\DOS\r\n");
  fs::create_directories(c_.path() / "TOOLS" / "VORNA");
  ASSERT_EQ(platform::changeDirectory(t.p(), "C:\\TOOLS\\VORNA"), 0);
  insert();
  EXPECT_EQ(bat(), "C:\\TOOLS\\VORNA\\VORNA " + kParams + kCrLf + "PATH C:\\DOS\r\n");

  // From D:, whose directory is the root: still C:\AUTOEXEC.BAT, and no doubled backslash.
  platform::selectDrive(t.p(), 3);
  insert("9123456");
  EXPECT_EQ(bat(), "D:\\VORNA 9123456\r\nPATH C:\\DOS\r\n");
}

TEST_F(StartLineTest, TheInstallerFormWritesTheGivenLineOnDriveC) {
  putOld("@ECHO OFF\r\nD:\\VORNA\\VORNA 5\r\n");
  platform::selectDrive(t.p(), 3);
  insert("D:\\VORNA\\VORNA 2", StartLineForm::kInstaller);
  EXPECT_EQ(bat(), "D:\\VORNA\\VORNA 2\r\n@ECHO OFF\r\n");
  EXPECT_FALSE(fs::exists(d_.path() / "AUTOEXEC.BAT"));
}

// Random old files against a model of the rule: a line ends after LF (or at the end of the
// file); a line holding "vorna" or "VORNA" is dropped whole, any other is copied unchanged.
std::string modelNewFile(const std::string& repaired) {
  std::string out;
  size_t start = 0;
  while (start < repaired.size()) {
    size_t end = repaired.find('\n', start);
    end = end == std::string::npos ? repaired.size() : end + 1;
    const std::string line = repaired.substr(start, end - start);
    if (line.find("vorna") == std::string::npos && line.find("VORNA") == std::string::npos) {
      out += line;
    }
    start = end;
  }
  return out;
}

std::string randomOldFile(std::mt19937& random) {
  static const char* const markers[] = {"vorna", "VORNA", "Vorna", "vORNA", "VoRnA", "vorn"};
  std::string file;
  const int lines = int(random() % 7);
  for (int l = 0; l < lines; ++l) {
    const size_t length = random() % 401;
    std::string line;
    while (line.size() < length) {
      const unsigned k = random() % 100;
      if (k < 3) {
        line += markers[random() % 6];
      } else if (k < 5) {
        line.push_back(char(random() % 256));
      } else if (k < 6) {
        line.push_back('\r');
      } else {
        line.push_back(char(' ' + random() % 95));
      }
    }
    line.resize(length);
    const unsigned end = random() % 3;
    file += line + (end == 0 ? "\r\n" : end == 1 ? "\n" : "");
  }
  return file;
}

TEST_F(StartLineTest, RandomFilesFollowTheWholeLineRule) {
  std::mt19937 random(1989);
  for (int i = 0; i < 10000; ++i) {
    const std::string before = randomOldFile(random);
    putOld(before);
    insert();
    std::string repaired = before;
    if (before.size() >= 2 && before[before.size() - 2] != '\r') repaired += kCrLf;
    const auto got = bat();
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->substr(0, kRootLine.size()), kRootLine) << "file " << i;
    ASSERT_EQ(got->substr(kRootLine.size()), modelNewFile(repaired)) << "file " << i;
    ASSERT_EQ(old(), repaired) << "file " << i;
  }
}

// --- Cut short: the power goes after any one of the insertion's DOS calls, and the next run
// is the user trying again.

// The files in C:'s root, by name.
std::map<std::string, std::string> filesOf(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    files[entry.path().filename().string()] = slurp(entry.path()).value_or("");
  }
  return files;
}

// One insertion on a machine just switched on with C: in `dir`, switched off as its DOS call
// number `cutAt` (from 1) begins; 0 runs it whole. The number of DOS calls it made.
int insertOnce(const fs::path& dir, int cutAt) {
  test::TestProgram<platform::Process> t(0x1000, test::virtualClock(), [&](machine::Dos& dos) {
    machine::DriveConfig c;
    c.hostDirectory = dir;
    dos.addDrive(c);
  });
  int calls = 0;
  const machine::FarPtr dos = t.m.vector(0x21);
  t.m.setVector(0x21, t.m.placeCode({0x5000, 0x21}, [&](machine::Machine& m) {
    if (++calls == cutAt) throw machine::PowerOff{};
    m.farJump(dos);
  }));
  setup::insertStartLine(t.p(), "C:\\VORNA\\VORNA 2", StartLineForm::kInstaller);
  return calls;
}

TEST(StartLineCutShort, AfterEveryDosCallTheFileSurvivesAndTheNextRunFinishesIt) {
  const std::vector<std::string> users = {
      "@ECHO OFF\r\nPATH C:\\DOS;C:\\VORNA\r\nPROMPT $P$G\r\n" + std::string(1500, 'x') + "\r\nEND",
      "", "X", "C:\\VORNA\\VORNA 2\r\n"};
  for (const std::string& user : users) {
    SCOPED_TRACE("user file of " + std::to_string(user.size()) + " bytes");
    std::string repaired = user;
    if (user.size() >= 2 && user[user.size() - 2] != '\r') repaired += kCrLf;
    const auto whole = [&](const std::optional<std::string>& f) {
      return f == user || f == repaired;
    };
    // What one run leaves, uninterrupted, over an older .OLD.
    test::TempDir reference{fastTempBase()};
    std::ofstream(reference.path() / "AUTOEXEC.BAT", std::ios::binary) << user;
    std::ofstream(reference.path() / "AUTOEXEC.OLD", std::ios::binary) << "older\r\n";
    const int calls = insertOnce(reference.path(), 0);
    const auto expected = filesOf(reference.path());
    ASSERT_EQ(expected.size(), 2u) << "AUTOEXEC.BAT and AUTOEXEC.OLD, nothing else";
    for (int cut = 1; cut <= calls; ++cut) {
      SCOPED_TRACE("cut at DOS call " + std::to_string(cut) + " of " + std::to_string(calls));
      test::TempDir c{fastTempBase()};
      std::ofstream(c.path() / "AUTOEXEC.BAT", std::ios::binary) << user;
      std::ofstream(c.path() / "AUTOEXEC.OLD", std::ios::binary) << "older\r\n";
      EXPECT_THROW(insertOnce(c.path(), cut), machine::PowerOff);
      EXPECT_TRUE(whole(slurp(c.path() / "AUTOEXEC.BAT")) ||
                  whole(slurp(c.path() / "AUTOEXEC.OLD")))
          << "the user's whole file is AUTOEXEC.BAT or AUTOEXEC.OLD";
      insertOnce(c.path(), 0);
      EXPECT_EQ(filesOf(c.path()), expected);
    }
  }
}

// --- Failures: every one goes through the file error screen, and the previous file survives.

TEST_F(StartLineTest, AReadOnlyAutoexecIsKeptAsTheOldFile) {
  const std::string before = "PROMPT $P$G\r\nSET A=1\r\n";
  putOld(before);
  fs::permissions(c_.path() / "AUTOEXEC.BAT",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The .OLD opens for reading and writing and fails; then its repair seek and size seek.
  answerFileErrors(3);
  insert();
  EXPECT_EQ(textRow(0), "File i/o ERROR !");
  EXPECT_EQ(t.keys.left(), 0u);
  EXPECT_EQ(old(), before);
  EXPECT_EQ(bat(), kRootLine) << "the new file holds what could be written";
}

TEST_F(StartLineTest, AFullDiskStopsTheNewFileAndKeepsTheOldOne) {
  std::string before;
  for (int i = 0; i < 6; ++i)
    before += "SET LONG" + std::to_string(i) + "=" + std::string(30, 'x') + kCrLf;
  putOld(before);
  // Files on this process may grow to 128 bytes: the new file's writes fall short there.
  struct FileSizeCap {
    FileSizeCap() {
      getrlimit(RLIMIT_FSIZE, &saved);
      previous = std::signal(SIGXFSZ, SIG_IGN);
      rlimit cap = saved;
      cap.rlim_cur = 128;
      setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~FileSizeCap() {
      setrlimit(RLIMIT_FSIZE, &saved);
      std::signal(SIGXFSZ, previous);
    }
    rlimit saved{};
    void (*previous)(int) = nullptr;
  };
  answerFileErrors(1);
  {
    const FileSizeCap cap;
    insert();
  }
  EXPECT_EQ(t.keys.left(), 0u) << "one file error, answered with Y";
  EXPECT_EQ(textRow(0), "File i/o ERROR !");
  EXPECT_EQ(textRow(1).substr(0, 16), "File\"C:\\AUTOEXE\"");
  EXPECT_EQ(old(), before);
  const auto got = bat();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->size(), 128u);
  EXPECT_EQ(*got, (kRootLine + before).substr(0, 128));
}

TEST_F(StartLineTest, AFailedRenameLeavesTheStartFileUntouched) {
  const std::string before = "PROMPT $P$G\r\nSET A=1\r\n";
  putOld(before);
  putOld("older\r\n", "AUTOEXEC.OLD");
  fs::permissions(c_.path() / "AUTOEXEC.OLD",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The read-only .OLD cannot be deleted, so the rename fails as well; nothing is created.
  answerFileErrors(2);
  insert();
  EXPECT_EQ(t.keys.left(), 0u);
  EXPECT_EQ(bat(), before);
  EXPECT_EQ(old(), "older\r\n");
}

class ReadOnlyDriveTest : public StartLineTest {
 protected:
  ReadOnlyDriveTest() : StartLineTest(true) {}
};

TEST_F(ReadOnlyDriveTest, YGoesOnAndLeavesBothFilesAsTheyWere) {
  const std::string before = "PROMPT $P$G\r\nC:\\VORNA\\VORNA 2\r\n";
  putOld(before);
  putOld("older\r\n", "AUTOEXEC.OLD");
  // The delete and the rename fail; then nothing more is tried.
  answerFileErrors(2);
  insert();
  EXPECT_EQ(t.keys.left(), 0u);
  EXPECT_EQ(bat(), before);
  EXPECT_EQ(old(), "older\r\n");
}

TEST_F(ReadOnlyDriveTest, AnyOtherKeyEndsTheProgramAtTheFirstFailure) {
  putOld("PROMPT $P$G\r\n");
  putOld("older\r\n", "AUTOEXEC.OLD");
  t.keys.key(0x31, 'n');
  EXPECT_THROW(insert(), machine::ProgramExit);
  EXPECT_EQ(bat(), "PROMPT $P$G\r\n");
  EXPECT_EQ(old(), "older\r\n");
}

}  // namespace
