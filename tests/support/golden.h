#pragma once
// Golden images: a PNG a run wrote, compared pixel for pixel with the expected one under
// tests/fixtures/. With VPC_REWRITE_GOLDEN=1 in the environment the expected file is written
// instead, on purpose, for review. A mismatch leaves the actual picture and a diff picture
// (differing pixels red over the dimmed expected one) under the build's golden-failures/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/png.h"

namespace test {

inline std::vector<uint8_t> readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `fixture` is relative to tests/fixtures/, for example "setup/main_menu.png".
inline void expectGolden(const std::filesystem::path& actual, const std::string& fixture) {
  namespace fs = std::filesystem;
  const fs::path expected = fs::path(VPC_SOURCE_DIR) / "tests" / "fixtures" / fixture;
  const std::vector<uint8_t> actualBytes = readBytes(actual);
  const auto got = host::decodePng(actualBytes);
  ASSERT_TRUE(got) << actual << " is not a PNG";
  const char* rewrite = std::getenv("VPC_REWRITE_GOLDEN");
  if (rewrite != nullptr && std::string(rewrite) == "1") {
    fs::create_directories(expected.parent_path());
    fs::copy_file(actual, expected, fs::copy_options::overwrite_existing);
    return;
  }
  const auto want = host::decodePng(readBytes(expected));
  ASSERT_TRUE(want) << "no golden image " << expected
                    << "; record it with VPC_REWRITE_GOLDEN=1 and look at it";
  ASSERT_EQ(got->width, want->width) << fixture;
  ASSERT_EQ(got->height, want->height) << fixture;
  int differing = 0, top = want->height, bottom = -1, left = want->width, right = -1;
  host::RgbImage diff = *want;
  for (int y = 0; y < want->height; ++y) {
    for (int x = 0; x < want->width; ++x) {
      const size_t at = size_t(y * want->width + x) * 3;
      const bool same = std::equal(&got->rgb[at], &got->rgb[at] + 3, &want->rgb[at]);
      for (size_t k = 0; k < 3; ++k) diff.rgb[at + k] = uint8_t(want->rgb[at + k] / 4);
      if (same) continue;
      diff.rgb[at] = 255;
      ++differing;
      top = std::min(top, y), bottom = std::max(bottom, y);
      left = std::min(left, x), right = std::max(right, x);
    }
  }
  if (differing == 0) return;
  const fs::path failures = fs::path(VPC_BINARY_DIR) / "golden-failures";
  const fs::path stem = fs::path(fixture).replace_extension("");
  const fs::path actualCopy = failures / (stem.string() + ".actual.png");
  const fs::path diffFile = failures / (stem.string() + ".diff.png");
  fs::create_directories(actualCopy.parent_path());
  fs::copy_file(actual, actualCopy, fs::copy_options::overwrite_existing);
  host::writePng(diffFile, diff);
  ADD_FAILURE() << fixture << ": " << differing << " pixels differ, within rows " << top << "-"
                << bottom << ", columns " << left << "-" << right << "\n  actual: " << actualCopy
                << "\n  diff:   " << diffFile
                << "\n  if the change is intended, rewrite with VPC_REWRITE_GOLDEN=1 and review";
}

}  // namespace test
