// The path a program was run by, read from after its environment as DOS leaves it.
#include "platform/launch_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kPsp = 0x1000, kEnv = 0x2000;

// A PSP and an environment segment; every other byte reads as FFh so a stray read shows.
struct Memory {
  std::vector<uint8_t> psp = std::vector<uint8_t>(0x100, 0);
  std::vector<uint8_t> env = std::vector<uint8_t>(0x10000, 0xFF);
  explicit Memory(uint16_t envSegment, const std::string& block) {
    psp[0x2C] = uint8_t(envSegment);
    psp[0x2D] = uint8_t(envSegment >> 8);
    std::copy(block.begin(), block.end(), env.begin());
  }
  uint8_t read8(x86::FarPtr p) const {
    if (p.segment == kPsp && p.offset < psp.size()) return psp[p.offset];
    if (p.segment == kEnv) return env[p.offset];
    return 0xFF;
  }
  uint16_t read16(x86::FarPtr p) const { return uint16_t(read8(p) | (read8(p.plus(1)) << 8)); }
};

std::string pathOf(const Memory& memory) {
  std::array<char, platform::kLaunchPathLimit + 1> buffer{};
  return std::string(platform::launchPath(memory, kPsp, buffer));
}

using namespace std::string_literals;

TEST(LaunchPath, FollowsTheEnvironmentsStrings) {
  EXPECT_EQ(pathOf(Memory(kEnv, "COMSPEC=C:\\COMMAND.COM\0PROMPT=$P$G\0\0\1\0C:\\SUB\\X.EXE\0"s)),
            "C:\\SUB\\X.EXE");
  // No strings at all: the empty one comes first.
  EXPECT_EQ(pathOf(Memory(kEnv, "\0\1\0A:\\INSTALL.EXE\0"s)), "A:\\INSTALL.EXE");
}

TEST(LaunchPath, IsEmptyWithoutAnEnvironmentOrACount) {
  EXPECT_EQ(pathOf(Memory(0, "\0\1\0C:\\X.EXE\0"s)), "");
  EXPECT_EQ(pathOf(Memory(kEnv, "PATH=C:\\\0\0\0\0C:\\X.EXE\0"s)), "") << "count 0";
}

TEST(LaunchPath, IsEmptyWhenAPathOrTheEnvironmentRunsOn) {
  const std::string longest(platform::kLaunchPathLimit, 'P');
  EXPECT_EQ(pathOf(Memory(kEnv, "\0\1\0"s + longest + "\0"s)), longest);
  EXPECT_EQ(pathOf(Memory(kEnv, "\0\1\0"s + longest + "Q\0"s)), "");
  // 32 KB of strings without the empty one that ends them; a path follows past the limit.
  std::string strings;
  while (strings.size() < platform::kEnvironmentLimit) strings += "A=B\0"s;
  EXPECT_EQ(pathOf(Memory(kEnv, strings + "\0\1\0C:\\X.EXE\0"s)), "");
}

}  // namespace
