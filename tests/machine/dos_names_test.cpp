// 8.3 names: parsing as DOS does, host names DOS can see, wildcards and devices.
#include <gtest/gtest.h>

#include "machine/dos/names.h"
#include "machine/dos/paths.h"

namespace {

using machine::dos::FcbName;

// Shows a name as its 11 stored characters, padding included and without a dot. "<invalid>" has
// only nine, so it cannot be mistaken for a name.
std::string fcb(const std::optional<FcbName>& n) {
  return n ? std::string(n->begin(), n->end()) : "<invalid>";
}

TEST(DosNames, ComponentsAreUpperCasedAndCutLikeDosCutsThem) {
  struct Case {
    const char* text;
    bool pattern;
    const char* expected;
  };
  const Case cases[] = {
      {"go.bat", false, "GO      BAT"},
      {"VORNA", false, "VORNA      "},
      {"VERYLONGNAME.TEXT", false, "VERYLONGTEX"},
      {"NAME.", false, "NAME       "},
      {"{A}~1!.$$$", false, "{A}~1!  $$$"},
      {"*.*", true, "???????????"},
      {"A*.B?", true, "A???????B? "},
      {"*", true, "????????   "},
      {"*.*", false, "<invalid>"},
      {"A?", false, "<invalid>"},
      {"", false, "<invalid>"},
      {".BAT", false, "<invalid>"},
      {"A.B.C", false, "<invalid>"},
      {"SP ACE", false, "<invalid>"},
      {"A+B", false, "<invalid>"},
      {"A|B", false, "<invalid>"},
      {"\x81Z", false, "<invalid>"},
      {"x\x01", false, "<invalid>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fcb(machine::dos::parseComponent(c.text, c.pattern)), c.expected) << c.text;
  }
}

// Host names are held to a stricter rule than typed ones. Cutting toolongname.txt would show a
// name that the host does not have, so it is hidden, and so is "name." although parseComponent
// accepts it.
TEST(DosNames, HostEntriesAreVisibleOnlyWhenTheyAlreadyAreEightDotThreeNames) {
  struct Case {
    const char* host;
    const char* expected;
  };
  // Device names are hidden with or without an extension, as DOS could never open such a file.
  // COM5 is an ordinary name, since the DOS serial devices end at COM4.
  const Case cases[] = {
      {"readme.txt", "README  TXT"}, {"Go.Bat", "GO      BAT"},
      {"SUB", "SUB        "},        {"toolongname.txt", "<invalid>"},
      {"name.text", "<invalid>"},    {"name.", "<invalid>"},
      {".hidden", "<invalid>"},      {"with space.txt", "<invalid>"},
      {"nul", "<invalid>"},          {"Con.txt", "<invalid>"},
      {"lpt1.dat", "<invalid>"},     {"COM5", "COM5       "},
      {"..", "<invalid>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fcb(machine::dos::dosNameOfHostEntry(c.host)), c.expected) << c.host;
  }
}

TEST(DosNames, PatternsMatchFieldByField) {
  // Both helpers dereference the result unchecked, so they may be given only text that parses.
  auto name = [](const char* t) { return *machine::dos::parseComponent(t); };
  auto pattern = [](const char* t) { return *machine::dos::parseComponent(t, true); };
  EXPECT_TRUE(machine::dos::matches(pattern("*.*"), name("A")));
  EXPECT_TRUE(machine::dos::matches(pattern("*.BAT"), name("GO.BAT")));
  EXPECT_FALSE(machine::dos::matches(pattern("*.BAT"), name("GO.BAK")));
  EXPECT_FALSE(machine::dos::matches(pattern("*"), name("GO.BAT")));
  // A question mark also matches the blank padding, so G? accepts the one-letter name G.
  EXPECT_TRUE(machine::dos::matches(pattern("G?"), name("G")));
  EXPECT_EQ(machine::dos::displayName(name("go.bat")), "GO.BAT");
  EXPECT_EQ(machine::dos::displayName(name("sub")), "SUB");
}

TEST(DosPaths, DriveSeparatorsDotsAndTheCurrentDirectory) {
  std::array<std::vector<FcbName>, 26> current{};
  // Index 2 is drive C:, which is placed in \VORNA; A: stays at its root. A directory is a list of
  // parsed components, and an empty list means the root.
  current[2] = {*machine::dos::parseComponent("VORNA")};
  machine::dos::PathRequest request;
  request.currentDrive = 2;
  // One bit per drive, counted from A:, so 5 means that A: and C: exist and B: does not.
  request.drivesPresent = (1u << 0) | (1u << 2);
  request.currentDirectories = &current;
  struct Case {
    const char* text;
    const char* full;
    bool endsAtDirectory;
    uint16_t error;
  };
  // In SUB\.\..\F, SUB is added to VORNA, the single dot changes nothing, the double dot removes
  // SUB again, and F gives C:\VORNA\F. A bad component gives 3 when it stands for a directory and
  // 2 when it is the last one.
  const Case cases[] = {
      {"GO.BAT", "C:\\VORNA\\GO.BAT", false, 0},
      {"\\GO.BAT", "C:\\GO.BAT", false, 0},
      {"/sub/x.txt", "C:\\SUB\\X.TXT", false, 0},
      {"A:X", "A:\\X", false, 0},
      {"c:", "C:\\VORNA", true, 0},
      {"..", "C:\\", true, 0},
      {"..\\..\\..", "C:\\", true, 0},
      {".\\SUB\\", "C:\\VORNA\\SUB", true, 0},
      {"SUB\\.\\..\\F", "C:\\VORNA\\F", false, 0},
      {"B:\\X", "", false, 3},
      {"1:\\X", "", false, 3},
      {"A\\\\B", "", false, 3},
      {"NUL\\X", "", false, 3},
      {"BAD|DIR\\X", "", false, 3},
      {"BAD|NAME", "", false, 2},
  };
  for (const Case& c : cases) {
    const auto parsed = machine::dos::parsePath(c.text, request);
    EXPECT_EQ(parsed.error, c.error) << c.text;
    // After an error only the code is compared; the path is not looked at.
    if (c.error != 0) continue;
    EXPECT_EQ(machine::dos::fullPathText(parsed.path), c.full) << c.text;
    EXPECT_EQ(parsed.path.endsAtDirectory, c.endsAtDirectory) << c.text;
  }
}

}  // namespace
