// Where the user is left: INSTALL typed in C:\SUB moves to A:\, where its files are, and
// changing to C:\VORNA moves C:'s directory; every end but the farewell's goes back to
// C:\SUB, and the farewell goes to the new \VORNA only where there is one.
#include <gtest/gtest.h>

#include <string>

#include "tests/install/install_fixture.h"

namespace {
namespace fs = std::filesystem;
using install_test::kPastBanner;
using install_test::Pc;

struct EndCase {
  const char* name;
  const char* keys;  // after the banner, up to the end
  const char* prompt;
};

// C is the only drive offered: the confirmation comes at once.
const EndCase kEnds[] = {
    {"NoAtTheConfirmation", "key Enter\nidle\nkey Right\nkey Enter\n", "C:\\SUB>"},
    {"AnInvalidDrive", "key 1\nidle\nkey Enter\n", "C:\\SUB>"},
    {"EscAtTheStartLineQuestion", "key Enter\nidle\nkey Enter\nidle\nkey Esc\n", "C:\\SUB>"},
    // Q: names no drive: a file error at each of the four creates, Y to each, No to the
    // start line, and the farewell has no \VORNA to go to.
    {"AFarewellWithoutATarget",
     "key q\nidle\nkey Enter\nidle\nkey y\nidle\nkey y\nidle\nkey y\nidle\nkey y\nidle\n"
     "key Right\nkey Enter\nidle\nkey Enter\n",
     "C:\\SUB>"},
    {"TheFarewell", "key Enter\nidle\nkey Enter\nidle\nkey Right\nkey Enter\nidle\nkey Enter\n",
     "C:\\VORNA>"},
};

class InstallEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(InstallEnds, LeaveTheUserWhereTheyStartedButTheFarewellInTheNewDirectory) {
  const EndCase& c = GetParam();
  Pc pc;
  pc.cOptions(":free=100");
  fs::create_directories(pc.c() / "SUB");
  fs::create_directories(pc.c() / "VORNA");  // there already: changing to it succeeds
  ASSERT_EQ(pc.run("idle\ntype \"CD SUB\"\nkey Enter\nidle\ntype \"A:\\INSTALL\"\nkey Enter\n" +
                       std::string(kPastBanner) + c.keys + "idle\nexpect-mode 3\ntext end.txt\n" +
                       "type \"A:\"\nkey Enter\nidle\ntext a.txt\nquit\n",
                   ""),
            0)
      << pc.errors;
  EXPECT_EQ(pc.lastLine("end.txt"), c.prompt);
  EXPECT_EQ(pc.lastLine("a.txt"), "A:\\>") << "A:'s own directory is its root again";
}

INSTANTIATE_TEST_SUITE_P(Install, InstallEnds, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
