// No object of a DOS executable lies past 64 KB of its segment: the code in CS, the data
// group (constants, data, bss, stack) in DS = SS. The linker script asserts the totals; the
// maps show every object, and a test of the check itself shows it finds one that does not fit.
#include "tests/dos/link_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(LinkMap, NoObjectOfAnyDosExecutableLiesPast64KOfItsSegment) {
  int maps = 0;
  for (const auto& file :
       std::filesystem::directory_iterator(std::filesystem::path(VPC_BINARY_DIR) / "dos")) {
    if (file.path().extension() != ".map") continue;
    ++maps;
    std::ifstream in(file.path());
    const std::vector<test::MapEntry> entries = test::readLinkMap(in);
    bool sawStack = false, sawText = false;
    for (const test::MapEntry& e : entries) {
      sawStack = sawStack || e.outputSection == ".stack";
      sawText = sawText || e.outputSection == ".text";
    }
    EXPECT_TRUE(sawStack && sawText) << file.path() << " does not read as a map of dos.ld";
    for (const test::MapEntry& e : test::pastTheSegment(entries)) {
      ADD_FAILURE() << file.path().filename() << ": past 64 KB: " << e.line;
    }
  }
  EXPECT_GE(maps, 5) << "the rig's helpers and RIGTEST at least";
}

// A font is linked only into the programs that draw with it: each large font is its own
// program's choice, so INSTALL.EXE carries its own and not SETVORNA's, DEMO.EXE neither.
TEST(LinkMap, EachProgramCarriesTheFontsItDrawsWithAndNoOther) {
  struct Case {
    const char* program;
    std::vector<std::string> carried, notCarried;
  };
  const Case cases[] = {
      {"SETVORNA", {"largeFontBlock", "smallFontBlock"}, {"installLargeFontBlock"}},
      {"INSTALL", {"installLargeFontBlock", "smallFontBlock"}, {"largeFontBlock"}},
      {"DEMO", {"smallFontBlock"}, {"largeFontBlock", "installLargeFontBlock"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.program);
    std::ifstream in(std::filesystem::path(VPC_BINARY_DIR) / "dos" /
                     (std::string(k.program) + ".map"));
    const std::vector<test::MapEntry> entries = test::readLinkMap(in);
    ASSERT_FALSE(entries.empty());
    const auto carries = [&](const std::string& constant) {
      for (const test::MapEntry& e : entries)
        if (e.line.find("(.far." + constant + ")") != std::string::npos) return true;
      return false;
    };
    for (const std::string& constant : k.carried) EXPECT_TRUE(carries(constant)) << constant;
    for (const std::string& constant : k.notCarried) EXPECT_FALSE(carries(constant)) << constant;
  }
}

TEST(LinkMap, TheCheckFindsAnObjectPastTheDataGroupsEnd) {
  // A map as ld.lld writes it, with a table that ends 16 bytes past 64 KB and a symbol in it,
  // and a far constant larger than a segment.
  std::istringstream map(
      "     VMA      LMA     Size Align Out     In      Symbol\n"
      "       0        0      100     2 .text\n"
      "       0        0      100     1         start.S.obj:(.text.start)\n"
      "     100      100        0     1 __code_size = SIZEOF ( .text )\n"
      "       0      100     fff0     4 .data\n"
      "       0      100     fff0     4         big.cpp.obj:(.rodata.table)\n"
      "    fff0    100f0       20     4 .bss\n"
      "    fff0    100f0       20     4         big.cpp.obj:(.bss.buffer)\n"
      "    fff0    100f0       20     1                 buffer\n"
      "   10010    10110        0    16 .stack\n"
      "   10010    10110        0     1         __stack_bottom = .\n"
      "   10000    10110    10008    16 .far\n"
      "   10000    10110        8    16         art.cpp.obj:(.far.small)\n"
      "   10008    10118    10000    16         art.cpp.obj:(.far.huge)\n");
  const std::vector<test::MapEntry> past = test::pastTheSegment(test::readLinkMap(map));
  ASSERT_EQ(past.size(), 5u);
  EXPECT_EQ(past[0].outputSection, ".bss");
  EXPECT_NE(past[1].line.find("(.bss.buffer)"), std::string::npos);
  EXPECT_NE(past[2].line.find("buffer"), std::string::npos);
  EXPECT_EQ(past[3].outputSection, ".stack") << "a stack that starts past the end";
  EXPECT_NE(past[4].line.find("(.far.huge)"), std::string::npos) << "a far constant over 64 KB";
}

}  // namespace
