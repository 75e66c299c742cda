// Golden dumps: the state after 20 s and 600 s of virtual time for a few settings, compared
// byte for byte with recorded files (tests/support/golden.h; VPC_REWRITE_GOLDEN=1 records them
// anew, on purpose only: the virtual clock is deterministic, so any difference is a change of
// behaviour).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/golden.h"
#include "tests/support/headless_run.h"

namespace {

struct GoldenCase {
  const char* name;
  const char* command;
};
void PrintTo(const GoldenCase& c, std::ostream* os) {
  *os << c.command;
}

const GoldenCase goldenCases[] = {
    {"vorna_09", "A:\\VORNA 09"},
    {"vorna_0911101", "A:\\VORNA 0911101"},
    {"vorna_0900000", "A:\\VORNA 0900000"},
    {"vorna", "A:\\VORNA"},
    {"demo", "A:\\DEMO"},
};

// Where in a dump an offset lies, for a message a reader can act on.
std::string describeOffset(size_t at) {
  if (at < 8) return "the signature";
  if (at < 12) return "the mode, page or cursor byte " + std::to_string(at - 8);
  if (at < 12 + 64000) {
    const size_t pixel = at - 12;
    return "screen row " + std::to_string(pixel / 320) + ", column " + std::to_string(pixel % 320);
  }
  if (at < 12 + 64000 + 768) return "DAC entry " + std::to_string((at - 12 - 64000) / 3);
  const size_t cell = (at - 12 - 64000 - 768) / 2;
  return "text row " + std::to_string(cell / 80) + ", column " + std::to_string(cell % 80);
}

class GoldenDump : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenDump, After20And600VirtualSecondsIsAsRecorded) {
  const GoldenCase& c = GetParam();
  test::TempDir dir;
  dir.write("golden.vpc", "wait 20s\ndump t20.dump\nwait 580s\ndump t600.dump\n");
  ASSERT_EQ(test::runHeadless(dir, (dir / "golden.vpc").string(), c.command), 0);
  for (const char* at : {"t20", "t600"}) {
    const std::string actual = dir.read(std::string(at) + ".dump");
    ASSERT_EQ(actual.size(), 68780u) << at;
    test::expectGoldenBytes(actual, std::string("golden/") + c.name + "_" + at + ".dump.gz",
                            describeOffset);
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, GoldenDump, testing::ValuesIn(goldenCases),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
