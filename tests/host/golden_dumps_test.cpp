// Golden dumps: the state after 20 s and 600 s of virtual time for a few settings, compared
// byte for byte with recorded files. VPC_REWRITE_GOLDEN=1 records them anew (on purpose only:
// the virtual clock is deterministic, so any difference is a change of behaviour).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/headless_run.h"

namespace {

const std::filesystem::path fixtures =
    std::filesystem::path(VPC_SOURCE_DIR) / "tests/fixtures/golden";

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

bool rewriting() {
  const char* v = std::getenv("VPC_REWRITE_GOLDEN");
  return v != nullptr && std::string(v) == "1";
}

std::string readGzip(const std::filesystem::path& file) {
  gzFile in = gzopen(file.c_str(), "rb");
  if (in == nullptr) return {};
  std::string bytes;
  char buffer[16384];
  int n;
  while ((n = gzread(in, buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(n));
  gzclose(in);
  return bytes;
}

void writeGzip(const std::filesystem::path& file, const std::string& bytes) {
  gzFile out = gzopen(file.c_str(), "wb9");
  ASSERT_NE(out, nullptr) << file;
  ASSERT_EQ(gzwrite(out, bytes.data(), unsigned(bytes.size())), int(bytes.size()));
  ASSERT_EQ(gzclose(out), Z_OK);
}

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

void expectSameDump(const std::string& actual, const std::filesystem::path& golden) {
  const std::string expected = readGzip(golden);
  ASSERT_FALSE(expected.empty()) << golden << " is missing: record it with VPC_REWRITE_GOLDEN=1";
  ASSERT_EQ(actual.size(), expected.size()) << golden;
  size_t differing = 0, first = actual.size();
  for (size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] != expected[i]) {
      ++differing;
      if (first == actual.size()) first = i;
    }
  }
  EXPECT_EQ(differing, 0u) << golden << ": " << differing << " bytes differ, the first at "
                           << describeOffset(first);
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
    const std::filesystem::path golden = fixtures / (std::string(c.name) + "_" + at + ".dump.gz");
    if (rewriting()) {
      writeGzip(golden, actual);
    } else {
      expectSameDump(actual, golden);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, GoldenDump, testing::ValuesIn(goldenCases),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
