#pragma once
// Golden files: what a run wrote, compared exactly with the expected file under tests/fixtures/.
// The virtual clock is deterministic, so any difference is a change of behaviour. With
// VPC_REWRITE_GOLDEN=1 in the environment the expected file is written instead, on purpose, to
// be reviewed like any other change. A mismatch leaves what the run made, and for a picture a
// diff picture (differing pixels red over the dimmed expected one), under the build's
// golden-failures/, and says where the difference lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/png.h"

namespace test {

inline bool rewritingGolden() {
  const char* v = std::getenv("VPC_REWRITE_GOLDEN");
  return v != nullptr && std::string(v) == "1";
}

// `fixture` is relative to tests/fixtures/, for example "images/demo_notice.png" (an absolute
// path is taken as it is).
inline std::filesystem::path goldenPath(const std::string& fixture) {
  return std::filesystem::path(VPC_SOURCE_DIR) / "tests" / "fixtures" / fixture;
}

// Where a failed comparison leaves its files: golden-failures/<fixture without extension><suffix>
// in the build (beside it for an absolute fixture path).
inline std::filesystem::path goldenFailurePath(const std::string& fixture,
                                               const std::string& suffix) {
  std::filesystem::path stem = std::filesystem::path(fixture);
  while (stem.has_extension()) stem.replace_extension("");
  const std::filesystem::path file =
      std::filesystem::path(VPC_BINARY_DIR) / "golden-failures" / (stem.string() + suffix);
  std::filesystem::create_directories(file.parent_path());
  return file;
}

inline std::vector<uint8_t> readFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The PNG `actual` shows the same pixels as the golden picture `fixture` (the files' bytes may
// differ: only the pictures are compared).
inline void expectGolden(const std::filesystem::path& actual, const std::string& fixture) {
  namespace fs = std::filesystem;
  const fs::path expected = goldenPath(fixture);
  const std::vector<uint8_t> actualBytes = readFileBytes(actual);
  const auto got = host::decodePng(actualBytes);
  ASSERT_TRUE(got) << actual << " is not a PNG";
  if (rewritingGolden()) {
    fs::create_directories(expected.parent_path());
    fs::copy_file(actual, expected, fs::copy_options::overwrite_existing);
    return;
  }
  const auto want = host::decodePng(readFileBytes(expected));
  ASSERT_TRUE(want) << "no golden image " << expected
                    << "; record it with VPC_REWRITE_GOLDEN=1 and look at it";
  const fs::path actualCopy = goldenFailurePath(fixture, ".actual.png");
  if (got->width != want->width || got->height != want->height) {
    fs::copy_file(actual, actualCopy, fs::copy_options::overwrite_existing);
    ADD_FAILURE() << fixture << ": " << got->width << " x " << got->height << " instead of "
                  << want->width << " x " << want->height << "\n  actual: " << actualCopy;
    return;
  }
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
  const fs::path diffFile = goldenFailurePath(fixture, ".diff.png");
  fs::copy_file(actual, actualCopy, fs::copy_options::overwrite_existing);
  host::writePng(diffFile, diff);
  ADD_FAILURE() << fixture << ": " << differing << " pixels differ, within rows " << top << "-"
                << bottom << ", columns " << left << "-" << right << "\n  actual: " << actualCopy
                << "\n  diff:   " << diffFile
                << "\n  if the change is intended, rewrite with VPC_REWRITE_GOLDEN=1 and review";
}

}  // namespace test
