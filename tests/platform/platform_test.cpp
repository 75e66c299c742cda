// Start-up, orderly end, key state and the two error screens of the platform layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/dos/dos.h"
#include "platform/services.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"
#include "tests/support/test_program.h"

namespace {

namespace fs = std::filesystem;
using machine::FarPtr;
using platform::Process;

using test::TempDir;

// A program on a machine whose drive C: is a temporary directory.
struct ProgramOnDisk {
  ProgramOnDisk()
      : t(0x1000, test::virtualClock(), [this](machine::Dos& dos) {
          machine::DriveConfig c;
          c.letter = 'C';
          c.hostDirectory = dir.path();
          dos.addDrive(c);
        }) {}
  Process& p() { return t.p(); }
  // Each cell is two bytes, the character first, so row 1 starts at offset 160. Trailing blanks
  // are cut so that a short line compares equal to its text, but blanks at the start and inside
  // the row stay.
  std::string textRow(int row) {
    std::string s;
    for (int c = 0; c < 80; ++c)
      s.push_back(char(t.m.memory().read8({0xB800, uint16_t((row * 80 + c) * 2)})));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  uint8_t attribute(int row, int col) {
    return t.m.memory().read8({0xB800, uint16_t((row * 80 + col) * 2 + 1)});
  }
  // Must stay declared before t. Members are built in this order, and the set-up function given to
  // t reads dir.path(). It also makes the directory object outlive the machine that uses it.
  TempDir dir;
  test::TestProgram<Process> t;
};

// The text page as it is when the program asks for a key (before an exit clears it).
struct ScreenAtKeyRead {
  // Puts a handler in front of INT 16h that copies the 4000 bytes of the page whenever AH is 0,
  // the blocking key read. A later read replaces the earlier copy. The handler keeps a pointer to
  // this object, so the object must stay in place while the program can still ask for keys.
  explicit ScreenAtKeyRead(machine::Machine& m) {
    const FarPtr bios = m.vector(0x16);
    m.setVector(0x16, m.placeCode({0x5000, 0x10}, [this, bios](machine::Machine& mm) {
      if (mm.regs().ah() == 0x00) {
        page.assign(mm.memory().at({0xB800, 0}), mm.memory().at({0xB800, 4000}));
        keyboardVector = mm.vector(0x09);
      }
      // Jumps instead of calling, so the BIOS handler sees the registers and stack of the original
      // interrupt and returns straight to the program with the key.
      mm.farJump(bios);
    }));
  }
  std::string row(int r) const {
    std::string s;
    // If no key was ever read, page is empty and at() throws std::out_of_range, so a missing key
    // wait shows up as a test failure and not as a blank row.
    for (int c = 0; c < 80; ++c) s.push_back(char(page.at(size_t((r * 80 + c) * 2))));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  uint8_t attribute(int r, int c) const { return page.at(size_t((r * 80 + c) * 2 + 1)); }
  std::vector<uint8_t> page;
  FarPtr keyboardVector{};
};

// Runs f and returns the exit code it ends the program with.
template <typename F>
int exitCodeOf(F&& f) {
  // An orderly end arrives as a ProgramExit exception. A plain return gives -1, which keeps it
  // apart from exit code 0, and other exceptions pass through to the test.
  try {
    f();
  } catch (const machine::ProgramExit& e) {
    return e.code;
  }
  return -1;
}

TEST(StartUp, OrdinaryProgramsStartInOrderAndEndThroughExitProgram) {
  test::TestProgram<Process> t;
  machine::Machine& m = t.m;
  // The command tail as DOS leaves it in the PSP: " 5911101" and CR.
  const std::string tail = " 5911101";
  m.memory().write8({test::kTestPsp, 0x80}, uint8_t(tail.size()));
  m.memory().copyIn({test::kTestPsp, 0x81}, tail.data(), tail.size());
  m.memory().write8({test::kTestPsp, uint16_t(0x81 + tail.size())}, 0x0D);
  // Only the BIOS mode byte is changed, not the screen. Starting from 13h, the check for mode 3
  // inside the program can pass only if the start-up set that mode.
  m.memory().write8({0, 0x0449}, 0x13);
  const FarPtr keyboard = m.vector(0x09), tick = m.vector(0x1C);
  bool ran = false;
  const int code = exitCodeOf([&] {
    platform::runOrdinaryProgram<Process>(t.launch, [&](Process& q) {
      ran = true;
      EXPECT_EQ(platform::getVideoMode(q).mode, 0x03) << "text mode 3 first";
      EXPECT_EQ(q.commandTail[0], tail.size());
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&q.commandTail[1]), tail.size()), tail);
      EXPECT_EQ(q.commandTail[1 + tail.size()], 0) << "the CR is not copied; zeros follow";
      EXPECT_EQ(q.allocationMark, q.endSegment);
      // From here on the program leaves things disturbed: two vectors, the speaker bits and the
      // video mode. It then simply returns, and the checks after the run expect each of them put
      // back.
      platform::setVector(q, 0x09, {0x1234, 1});
      platform::setVector(q, 0x1C, {0x1234, 2});
      platform::outPort(q, 0x61, 0x03);
      platform::setGraphicsMode(q);
    });
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(m.vector(0x09), keyboard);
  EXPECT_EQ(m.vector(0x1C), tick);
  // Bit 0 of port 61h gates timer channel 2 and bit 1 lets its output reach the speaker, so both
  // must be clear.
  EXPECT_EQ(m.in(0x61) & 0x03, 0) << "speaker off";
  EXPECT_EQ(m.pitReload(), 0xFFFF) << "timer reloaded";
  EXPECT_EQ(m.memory().read8({0, 0x0449}), 0x03);
}

TEST(KeyState, ReadKeyAndPollKeyStoreScanCodeAndCharacter) {
  test::TestProgram<Process> t;
  Process& p = t.p();
  platform::pollKey(p);
  EXPECT_EQ(p.lastScanCode, 0) << "nothing waiting: unchanged";
  t.m.keyboard().pressAndRelease(0x15);
  platform::pollKey(p);
  EXPECT_EQ(p.lastScanCode, 0x15);
  EXPECT_EQ(p.lastKeyChar, 'y');
  // readKey waits for a key, so this one is queued beforehand. Scan code 01h is Esc, whose
  // character is 1Bh.
  t.keys.key(0x01);
  platform::readKey(p);
  EXPECT_EQ(p.lastScanCode, 0x01);
  EXPECT_EQ(p.lastKeyChar, 0x1B);
}

TEST(Timing, DelayMsWaitsItsMillisecondsOnTheTimer) {
  test::TestProgram<Process> t;
  const uint64_t start = t.m.now();
  platform::delayMs(t.p(), 300);
  const double ms = machine::secondsFromCounts(t.m.now() - start) * 1000;
  // The expected value counts 1193 timer counts to a millisecond, while the timer runs at
  // 1193.182. A delay of 300 ms is thus 357900 counts, or about 299.954 ms.
  EXPECT_NEAR(ms, 300 * 1193.0 / 1193.182, 0.5);
}

// A tick may fall between the latch of channel 0 and the read of the tick count: whatever the
// count offset of the call around a tick, a delay never returns early nor waits a tick longer.
TEST(Timing, DelayMsAroundATickAtEveryCountOffset) {
  test::TestProgram<Process> t;
  for (int offset = -40; offset <= 40; ++offset) {
    // Moves well past a tick first, so that the next tick is far enough ahead for a negative
    // offset to lie in the future. Offset -40 then starts the delay 40 counts before that tick.
    t.m.waitUntil(t.m.nextTickAt() + 1000);
    t.m.waitUntil(uint64_t(int64_t(t.m.nextTickAt()) + offset));
    const uint64_t start = t.m.now();
    platform::delayMs(t.p(), 2);
    const uint64_t waited = t.m.now() - start;
    // Two milliseconds are 2386 counts, and the call may take up to 200 more. That slack is far
    // smaller than a BIOS tick of 65536 counts, so a tick counted twice or missed cannot hide in
    // it.
    EXPECT_GE(waited, 2u * 1193u) << "offset " << offset;
    EXPECT_LT(waited, 2u * 1193u + 200u) << "offset " << offset;
  }
}

TEST(ErrorScreens, OutOfMemoryShowsItsLineWaitsForAKeyAndEnds) {
  test::TestProgram<Process> t;
  Process& p = t.p();
  // The real handler is saved before the next line replaces it with one that does nothing. The
  // vector captured at the key read can then match only if outOfMemory put it back before waiting.
  p.savedKeyboardVector = t.m.vector(0x09);
  t.m.setVector(0x09, t.m.placeCode({0x5000, 0}, [](machine::Machine&) {}));
  t.keys.key(0x39);
  const ScreenAtKeyRead screen(t.m);
  EXPECT_EQ(exitCodeOf([&] { platform::outOfMemory(p); }), 0);
  EXPECT_EQ(screen.row(0), "Not enough memory.");
  EXPECT_EQ(screen.attribute(0, 0), 0x0E);
  // Column 17 holds the last of the message's 18 characters, so the two checks cover both ends of
  // the line.
  EXPECT_EQ(screen.attribute(0, 17), 0x0E);
  EXPECT_EQ(screen.keyboardVector, p.savedKeyboardVector) << "keyboard vector restored first";
  EXPECT_EQ(t.keys.left(), 0u);
}

class FileErrorTest : public ::testing::Test {
 protected:
  // Saves the machine's own INT 9 handler, so restoring the saved vector leaves the keyboard
  // working while the error screen waits.
  FileErrorTest() { disk.p().savedKeyboardVector = disk.t.m.vector(0x09); }
  ProgramOnDisk disk;
};

TEST_F(FileErrorTest, AnyKeyButYEndsTheProgram) {
  disk.t.keys.key(0x31);
  const ScreenAtKeyRead screen(disk.t.m);
  EXPECT_EQ(exitCodeOf([&] { platform::openFile(disk.p(), "MISSING.TXT"); }), 0);
  EXPECT_EQ(screen.row(0), "File i/o ERROR !");
  // The name is cut to ten bytes, so MISSING.TXT loses its last T. With File and two quotes that
  // makes 16 characters, and whatever follows in the row is not compared.
  EXPECT_EQ(screen.row(1).substr(0, 16), "File\"MISSING.TX\"");
  EXPECT_EQ(screen.row(2), "Continue ? (Y/N)");
  EXPECT_EQ(screen.attribute(0, 0), 2);
  EXPECT_EQ(screen.attribute(1, 15), 2);
  EXPECT_EQ(screen.attribute(2, 15), 2);
}

TEST_F(FileErrorTest, YGoesOnWithReadsAndWritesSkippedUntilTheNextOpen) {
  Process& p = disk.p();
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // program opens the file.
  std::ofstream(disk.dir.path() / "GO.BAT") << "VORNA 2      \r\n";
  const uint16_t opened = platform::openFile(p, "GO.BAT");
  disk.t.keys.key(0x15);
  const uint16_t bad = platform::openFile(p, "MISSING.TXT");
  (void)bad;
  // File" + the ten bytes at the request's name + ": 16 characters.
  EXPECT_EQ(disk.textRow(1).substr(0, 16), std::string("File\"MISSING.TX\""));
  EXPECT_TRUE(p.fileErrorFlag);
  // The Y that answered the question is not left behind as the program's last key.
  EXPECT_EQ(p.lastScanCode, 0);

  // A handle opened before the failure is skipped as well, for writing and for reading.
  const uint8_t junk[] = {'X', 'X'};
  platform::writeFile(p, opened, junk);
  uint8_t buffer[4] = {9, 9, 9, 9};
  // The buffer starts as nines, so a skipped read can be told from one that stored something.
  platform::readFile(p, opened, buffer);
  EXPECT_EQ(buffer[0], 9) << "nothing read while the flag is set";
  platform::closeFile(p, opened);
  std::ifstream onDisk(disk.dir.path() / "GO.BAT", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(onDisk), {}), "VORNA 2      \r\n")
      << "nothing written while the flag is set";

  // The first handle is closed by now, and the new one reads from the start of the file, hence
  // "VORN".
  const uint16_t good = platform::openFile(p, "GO.BAT");
  EXPECT_FALSE(p.fileErrorFlag) << "the next open clears the flag";
  EXPECT_EQ(platform::readFile(p, good, buffer), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "VORN");
  platform::closeFile(p, good);
}

TEST_F(FileErrorTest, WritesReachTheFileAndSeekFromEndGivesTheSize) {
  Process& p = disk.p();
  const uint16_t h = platform::createFile(p, "new.txt");
  const uint8_t text[] = {'a', 'b', 'c'};
  EXPECT_EQ(platform::writeFile(p, h, text), 3);
  // A seek of 0 bytes from the end returns the resulting position, which is the file's size.
  EXPECT_EQ(platform::seekFile(p, h, 0, platform::SeekFrom::kEnd), 3u);
  platform::closeFile(p, h);
  // The name was given in lower case but is looked up in upper case, which matters on a host whose
  // file names are case-sensitive.
  EXPECT_EQ(fs::file_size(disk.dir.path() / "NEW.TXT"), 3u);
  EXPECT_EQ(platform::findFirst(p, "NEW.TXT"), 0);
  EXPECT_NE(platform::findFirst(p, "NONE.TXT"), 0);
}

}  // namespace
