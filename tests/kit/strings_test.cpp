// The text operations and readTextLine on a file of a temporary drive C:.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "kit/arith.h"
#include "machine/dos/dos.h"
#include "platform/services.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"
#include "tests/support/test_program.h"

namespace {

namespace fs = std::filesystem;
using namespace kit;

// Only the first 1000 bytes are looked at. With 999 characters the terminator sits at index 999,
// the last byte examined, so the length is 999. With 1000 characters it sits at index 1000, just
// out of reach, and the result is 9999, a marker and not a length.
TEST(Text, StringLengthStopsAtTheFirstZeroOrGivesUpAfter1000Bytes) {
  EXPECT_EQ(stringLength(""), 0);
  EXPECT_EQ(stringLength("VORNA"), 5);
  std::string long1000(1000, 'x');
  EXPECT_EQ(stringLength(long1000.c_str()), 9999);
  std::string long999(999, 'x');
  EXPECT_EQ(stringLength(long999.c_str()), 999);
}

TEST(Text, SameTextComparesTheFirstNBytes) {
  EXPECT_EQ(sameText("abcX", "abcY", 3), 1);
  EXPECT_EQ(sameText("abcX", "abcY", 4), 0);
  EXPECT_EQ(sameText("a", "b", 0), 1);
  // A negative count compares nothing, just like 0, and so reports equality.
  EXPECT_EQ(sameText("a", "b", -4), 1);
}

TEST(Text, ContainsTextTriesEveryPositionAndMatchesCase) {
  const struct {
    const char* needle;
    const char* haystack;
    int16_t found;
  } cases[] = {
      {"vorna", "vorna", 1},
      {"abc", "ab", 0},
      {"VORNA", "C:\\VORNA\\VORNA 2", 1},
      {"vorna", "C:\\Vorna\\VORNA 2", 0},
      {"vorna", "path c:\\vornax", 1},
      {"", "", 1},
      {"na", "vorn", 0},
      {"a", "xxxxa", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(containsText(c.needle, c.haystack), c.found) << c.needle << " in " << c.haystack;
}

TEST(Text, AHaystackWithoutTerminatorIsSearchedOnlyInItsFirst1000Bytes) {
  std::string text(1200, 'x');
  // The V and the x after it lie at 990 and 991, inside the searched part. The V at 1100 further
  // down lies behind it and must not be found.
  text[990] = 'V';
  EXPECT_EQ(containsText("Vx", text.c_str()), 1);
  std::string late(1200, 'x');
  late[1100] = 'V';
  EXPECT_EQ(containsText("V", late.c_str()), 0);
}

// A program whose drive C: is a temporary directory holding one file.
class TextFile : public ::testing::Test {
 protected:
  TextFile()
      : t(0x1000, test::virtualClock(), [this](machine::Dos& dos) {
          machine::DriveConfig drive;
          drive.hostDirectory = dir;
          dos.addDrive(drive);
        }) {}

  uint16_t open(const std::string& contents) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are on the
    // host's disk before the guest opens the file. Binary mode keeps CR and LF as given.
    std::ofstream(dir / "LINES.TXT", std::ios::binary) << contents;
    return platform::openFile(t.p(), "C:\\LINES.TXT");
  }
  // The next line and its length.
  std::pair<std::string, int16_t> next(uint16_t handle) {
    char buffer[83];
    // The '#' filling proves that the 0 byte checked at buffer[n] was written by the call. The
    // buffer holds the longest result, 82 bytes, and its terminator.
    std::fill(std::begin(buffer), std::end(buffer), '#');
    const int16_t n = readTextLine(t.p(), handle, buffer);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 82);
    EXPECT_EQ(buffer[n], 0) << "the line ends with a 0 byte";
    return {std::string(buffer, size_t(std::max<int16_t>(n, 0))), n};
  }

  // Members are built in this order, and the lambda given to t reads dir, so temp and dir must
  // stay above t.
  test::TempDir temp;
  const fs::path& dir = temp.path();
  test::TestProgram<platform::Process> t;
};

TEST_F(TextFile, ALineComesBackWithItsCarriageReturnAndLineFeed) {
  const uint16_t h = open("ABCD\r\nE");
  EXPECT_EQ(next(h), (std::pair<std::string, int16_t>{"ABCD\r\n", 6}));
  // The file ends without CR: the last line holds just its own bytes, then nothing is left.
  EXPECT_EQ(next(h), (std::pair<std::string, int16_t>{"E", 1}));
  EXPECT_EQ(next(h), (std::pair<std::string, int16_t>{"", 0}));
}

TEST_F(TextFile, LongLinesComeInPiecesOf81AndOnlyCrEndsALine) {
  const std::string line100(100, 'L');
  // The 100 L's come back as 81, then as 19 with CR LF, 21 bytes. The LF after A ends nothing, and
  // the second CR after B is consumed as the end byte, which leaves the LF to open the next line.
  const uint16_t h = open(line100 + "\r\n" + "A\nB\r\r\n" + "X\r");
  EXPECT_EQ(next(h), (std::pair<std::string, int16_t>{std::string(81, 'L'), 81}));
  EXPECT_EQ(next(h), (std::pair<std::string, int16_t>{std::string(19, 'L') + "\r\n", 21}));
  // After CR any byte is taken as the line's second end byte.
  EXPECT_EQ(next(h), (std::pair<std::string, int16_t>{"A\nB\r\r", 5}));
  EXPECT_EQ(next(h), (std::pair<std::string, int16_t>{"\nX\r", 3}));
  EXPECT_EQ(next(h), (std::pair<std::string, int16_t>{"", 0}));
}

TEST_F(TextFile, TheLinesAddUpToTheFileByteForByte) {
  // The fixed seed gives the same contents on each run.
  std::mt19937 random(11);
  std::string contents;
  for (int i = 0; i < 3000; ++i) {
    const unsigned k = random() % 40;
    // CR and LF each come up about once in 40 bytes, so lines shorter and longer than one piece
    // both occur. The arbitrary bytes can include 0, which survives because next() builds its
    // string from the count.
    contents.push_back(k == 0   ? '\r'
                       : k == 1 ? '\n'
                       : k == 2 ? char(random() % 256)
                                : char('a' + k % 26));
  }
  const uint16_t h = open(contents);
  std::string joined;
  for (;;) {
    const auto [line, n] = next(h);
    if (n == 0) break;
    joined += line;
  }
  EXPECT_EQ(joined, contents);
}

}  // namespace
