// Find first and find next: matches, order, attributes and the DTA layout.
#include "tests/machine/dos_fixture.h"

namespace {

using namespace dostest;

// Starts a search with 0x4E and repeats 0x4F until carry is set, collecting the name after each
// hit. The names are read from the fixture's default DTA at kDta, so a test that has moved the DTA
// cannot use this helper.
std::vector<std::string> findAll(DosMachine& pc, const std::string& pattern, uint16_t attributes,
                                 uint16_t* firstError = nullptr) {
  std::vector<std::string> names;
  Regs r = pc.pathCall(0x4E, pattern, 0, attributes);
  // The error has to be saved before the loop, which overwrites the result and always ends on a
  // failed call.
  if (firstError) *firstError = DosMachine::err(r);
  while (!r.carry()) {
    names.push_back(pc.foundName());
    Regs next;
    next.setAh(0x4F);
    r = pc.dos(next);
  }
  return names;
}

struct FindTest : ::testing::Test {
  // The machine is already powered on when this body runs, since members are constructed first;
  // the files therefore reach DOS through the host directory afterwards. Three of them have names
  // that do not fit 8.3 and must not show up in any search.
  FindTest() {
    // The text is 15 bytes long, counting the spaces and the line end; the DTA test relies on that
    // size.
    writeHostFile(pc.cDir.path() / "GO.BAT", "VORNA 2      \r\n");
    writeHostFile(pc.cDir.path() / "VORNA.EXE", "x");
    writeHostFile(pc.cDir.path() / "readme.txt", "hello");
    writeHostFile(pc.cDir.path() / "Long File Name.txt", "invisible");
    writeHostFile(pc.cDir.path() / "toolongname.txt", "invisible");
    writeHostFile(pc.cDir.path() / ".hidden", "invisible");
    fs::create_directory(pc.cDir.path() / "SUB");
    writeHostFile(pc.cDir.path() / "SUB" / "INNER.TXT", "i");
  }
  DosMachine pc;
};

TEST_F(FindTest, PatternsMatchTheVisibleEightDotThreeNamesInNameOrder) {
  using V = std::vector<std::string>;
  EXPECT_EQ(findAll(pc, "*.*", 0), (V{"GO.BAT", "README.TXT", "VORNA.EXE"}));
  // Attribute 0x10 adds directories to the ordinary files and does not select directories alone.
  // SUB takes its place in name order, between README.TXT and VORNA.EXE.
  EXPECT_EQ(findAll(pc, "*.*", 0x10), (V{"GO.BAT", "README.TXT", "SUB", "VORNA.EXE"}));
  EXPECT_EQ(findAll(pc, "C:\\*.EXE", 0), (V{"VORNA.EXE"}));
  EXPECT_EQ(findAll(pc, "?O.*", 0), (V{"GO.BAT"}));
  EXPECT_EQ(findAll(pc, "go.bat", 0), (V{"GO.BAT"}));
  EXPECT_EQ(findAll(pc, "*", 0x10), (V{"SUB"})) << "no extension: only names without one";
  // A subdirectory lists "." and ".." ahead of its files, while the root above has neither.
  EXPECT_EQ(findAll(pc, "SUB\\*.*", 0x10), (V{".", "..", "INNER.TXT"}));
}

// The two errors tell different things: 0x12 means that the directory exists but nothing in it
// matches, and 3 that the directory or drive itself is not there.
TEST_F(FindTest, NoMatchGivesNoMoreFilesAndAMissingDirectoryPathNotFound) {
  uint16_t error = 0;
  EXPECT_TRUE(findAll(pc, "*.XYZ", 0, &error).empty());
  EXPECT_EQ(error, 0x12);
  EXPECT_TRUE(findAll(pc, "SUB", 0, &error).empty()) << "directories only when asked";
  EXPECT_EQ(error, 0x12);
  EXPECT_TRUE(findAll(pc, "NODIR\\*.*", 0, &error).empty());
  EXPECT_EQ(error, 3);
  EXPECT_TRUE(findAll(pc, "Q:\\*.*", 0, &error).empty());
  EXPECT_EQ(error, 3);
  Regs next;
  next.setAh(0x4F);
  EXPECT_EQ(DosMachine::err(pc.dos(next)), 0x12) << "find next after the end";
}

TEST_F(FindTest, ResultSitsInTheDtaAsMsDosLaysItOut) {
  // An address other than the default shows that find first writes to wherever the program has set
  // the DTA. Function 0x2F must return the same address in ES:BX.
  const FarPtr other{kScratch, 0x2000};
  pc.setDta(other);
  Regs r;
  r.setAh(0x2F);
  r = pc.dos(r);
  EXPECT_EQ((FarPtr{r.es, r.bx}), other);
  ASSERT_FALSE(pc.pathCall(0x4E, "GO.BAT", 0, 0).carry());
  machine::Memory& mem = pc.m.memory();
  EXPECT_EQ(mem.read8(other), 3) << "drive C:";
  // The search name is stored as 8 plus 3 characters, padded with spaces and without the dot. The
  // found name at offset 0x1E is an ordinary zero-terminated string with the dot.
  EXPECT_EQ(pc.bytesAt(other.plus(1), 11), "GO      BAT");
  EXPECT_EQ(mem.read8(other.plus(0x15)), 0x20) << "archive";
  EXPECT_EQ(mem.read32(other.plus(0x1A)), 15u);
  EXPECT_EQ(pc.asciizAt(other.plus(0x1E)), "GO.BAT");
  // A DOS date holds the years since 1980 from bit 9 up, the month in bits 5 to 8 and the day in
  // bits 0 to 4, so a year field of 40 is 2020.
  const uint16_t date = mem.read16(other.plus(0x18));
  EXPECT_GE(date >> 9, 40) << "written after 2020";
  EXPECT_GE((date >> 5) & 15, 1);
  EXPECT_LE((date >> 5) & 15, 12);
  ASSERT_FALSE(pc.pathCall(0x4E, "SUB", 0, 0x10).carry());
  EXPECT_EQ(mem.read8(other.plus(0x15)), 0x10);
  EXPECT_EQ(mem.read32(other.plus(0x1A)), 0u);
}

// The fixture already holds readme.txt, so a case-sensitive host now has two files for one DOS
// name. Search and open must agree on which one counts, or a program would read a file other than
// the one listed.
TEST_F(FindTest, OnlyOneOfTwoHostNamesThatMeanTheSameDosName) {
  writeHostFile(pc.cDir.path() / "README.TXT", "upper");
  EXPECT_EQ(findAll(pc, "READ*.*", 0), (std::vector<std::string>{"README.TXT"}));
  const Regs r = pc.open("readme.txt", 0);
  EXPECT_EQ(pc.readAll(r.ax, 10), "upper") << "the spelling DOS shows wins";
}

}  // namespace

namespace {

// The date and time find first reports for a name, as DIR shows them.
std::pair<uint16_t, uint16_t> foundStamp(DosMachine& pc, const std::string& name) {
  // The search must find the exact name, and the stamp is read from the default DTA: date at 0x18,
  // time at 0x16. This is an EXPECT because an ASSERT cannot be used in a function that returns a
  // value.
  EXPECT_FALSE(pc.pathCall(0x4E, name, 0, 0).carry()) << name;
  return {pc.m.memory().read16(kDta.plus(0x18)), pc.m.memory().read16(kDta.plus(0x16))};
}

TEST(FileStampTest, FilesDosWritesCarryTheMachinesDateAndTimeAndReadFilesKeepTheirOwn) {
  DosMachine pc;
  writeHostFile(pc.cDir.path() / "OLD.TXT", "old");
  writeHostFile(pc.cDir.path() / "KEPT.TXT", "kept");
  writeHostFile(pc.cDir.path() / "GROWN.TXT", "grown");
  const auto hostTime = fs::last_write_time(pc.cDir.path() / "KEPT.TXT");
  Regs set;
  set.setAh(0x2B);  // 25 December 1997, 14:30:10
  set.cx = 1997;
  set.setDh(12);
  set.setDl(25);
  // Functions 0x2B and 0x2D answer in AL, where 0 means that the date or time was accepted.
  ASSERT_EQ(pc.dos(set).al(), 0);
  set.setAh(0x2D);
  set.setCh(14);
  set.setCl(30);
  set.setDh(10);
  set.setDl(0);
  ASSERT_EQ(pc.dos(set).al(), 0);

  const uint16_t made = pc.create("NEW.TXT").ax;
  pc.write(made, "new");
  pc.close(made);
  const uint16_t grown = pc.open("GROWN.TXT", 1).ax;
  pc.seek(grown, 2, 0);
  pc.write(grown, "more");
  pc.close(grown);
  const uint16_t empty = pc.create("EMPTY.TXT").ax;
  pc.close(empty);
  // Opened for reading and writing but only read: the stamp must follow from an actual change, not
  // from the access mode.
  const uint16_t read = pc.open("KEPT.TXT", 2).ax;
  EXPECT_EQ(pc.readAll(read, 10), "kept");
  pc.close(read);

  // For 1997 the year field is 17, so the word is 17 * 512 + 12 * 32 + 25 = 9113.
  const uint16_t machineDate = uint16_t(((1997 - 1980) << 9) | (12 << 5) | 25);
  for (const char* name : {"NEW.TXT", "GROWN.TXT", "EMPTY.TXT"}) {
    const auto [date, time] = foundStamp(pc, name);
    EXPECT_EQ(date, machineDate) << name;
    EXPECT_EQ(time >> 5, (14 << 6) | 30) << name << ": 14:30";
    // The low five bits count steps of two seconds, so 10 is 20 seconds and 4 is 8 seconds. The
    // range leaves room for the time the test itself takes.
    EXPECT_LE(time & 31, 10) << name << ": within seconds of 14:30:10";
    EXPECT_GE(time & 31, 4) << name << ": 14:30:08 or later (ticks round down)";
  }
  EXPECT_NE(foundStamp(pc, "KEPT.TXT").first, machineDate) << "only read: the host's date";
  EXPECT_EQ(fs::last_write_time(pc.cDir.path() / "KEPT.TXT"), hostTime);
}

}  // namespace
