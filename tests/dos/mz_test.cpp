// The DOS executables as DOS reads them: the MZ header's sizes agree with the file, the
// relocations point at the data group's paragraph in the code, SS:SP lies at the data group's
// top, and the entry point in the code.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/program_signature.h"
#include "machine/programs.h"

namespace {

uint16_t word(const std::vector<uint8_t>& b, size_t at) {
  return uint16_t(b.at(at) | b.at(at + 1) << 8);
}

TEST(MzExecutables, HeadersAgreeWithTheFilesAndTheRelocationsFindTheDataGroup) {
  int executables = 0;
  for (const auto& file :
       std::filesystem::directory_iterator(std::filesystem::path(VPC_BINARY_DIR) / "dos")) {
    if (file.path().extension() != ".EXE") continue;
    ++executables;
    SCOPED_TRACE(file.path().filename().string());
    std::ifstream in(file.path(), std::ios::binary);
    const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GE(b.size(), 32u);
    EXPECT_EQ(b[0], 'M');
    EXPECT_EQ(b[1], 'Z');
    const uint32_t lastPage = word(b, 2), pages = word(b, 4);
    EXPECT_EQ((pages - (lastPage != 0)) * 512 + lastPage, b.size()) << "pages and last page";
    const uint32_t header = word(b, 8) * 16u;
    const uint16_t ss = word(b, 0x0E), sp = word(b, 0x10), ip = word(b, 0x14), cs = word(b, 0x16);
    EXPECT_EQ(cs, 0);
    EXPECT_LT(ip, ss * 16u) << "the entry lies in the code";
    // The loaded image (code, then the data group's initial bytes) and the minimum
    // allocation hold the data group up to the stack's top.
    const uint32_t image = uint32_t(b.size()) - header;
    const uint32_t groupTop = sp == 0 ? 0x10000 : sp;
    EXPECT_GE(image + word(b, 0x0A) * 16u, ss * 16u + groupTop);
    EXPECT_LT(image + word(b, 0x0A) * 16u, ss * 16u + groupTop + 16) << "no more than it needs";
    const uint16_t relocations = word(b, 6), table = word(b, 0x18);
    EXPECT_GE(relocations, 1) << "the start-up code's data group segment";
    for (uint16_t i = 0; i < relocations; ++i) {
      const uint32_t at = word(b, table + i * 4u) + word(b, table + i * 4u + 2) * 16u;
      ASSERT_LT(at + 1, ss * 16u) << "a relocation outside the code";
      EXPECT_EQ(word(b, header + at), ss)
          << "relocation " << i << " holds the data group's paragraph";
    }
  }
  EXPECT_GE(executables, 5);
}

// Each carries the signature vornapc knows it by, first in its data group (DS:0000, SS in the
// header), naming it as the build did, and vornapc's reading of the file finds that name.
TEST(MzExecutables, EachCarriesItsSignatureFirstInItsDataGroup) {
  int executables = 0;
  for (const auto& file :
       std::filesystem::directory_iterator(std::filesystem::path(VPC_BINARY_DIR) / "dos")) {
    if (file.path().extension() != ".EXE") continue;
    ++executables;
    const std::string name = file.path().stem().string();
    SCOPED_TRACE(name);
    std::ifstream in(file.path(), std::ios::binary);
    const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), {}};
    const size_t at = word(b, 8) * 16u + word(b, 0x0E) * 16u;
    ASSERT_LE(at + sizeof(machine::ProgramSignature), b.size());
    const machine::ProgramSignature expected = machine::programSignature(name.c_str());
    EXPECT_TRUE(std::equal(b.begin() + long(at), b.begin() + long(at + sizeof expected),
                           reinterpret_cast<const uint8_t*>(&expected)));
    EXPECT_EQ(machine::programNameInImage(b), name);
  }
  EXPECT_GE(executables, 5);
}

}  // namespace
