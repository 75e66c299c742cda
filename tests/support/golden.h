#pragma once
// Golden files: what a run wrote, compared exactly with the expected file under tests/fixtures/.
// The virtual clock is deterministic, so any difference is a change of behaviour. With
// VPC_REWRITE_GOLDEN=1 in the environment the expected file is written instead, on purpose, to
// be reviewed like any other change. A mismatch leaves what the run made, and for a picture a
// diff picture (differing pixels red over the dimmed expected one), under the build's
// golden-failures/, and says where the difference lies.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

// A whole file, gunzipped when its name ends in .gz; empty when it cannot be read.
inline std::string readGolden(const std::filesystem::path& file) {
  if (file.extension() != ".gz") {
    const std::vector<uint8_t> bytes = readFileBytes(file);
    return {bytes.begin(), bytes.end()};
  }
  gzFile in = gzopen(file.c_str(), "rb");
  if (in == nullptr) return {};
  std::string bytes;
  char buffer[16384];
  int n;
  while ((n = gzread(in, buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(n));
  gzclose(in);
  return bytes;
}

inline void writeGolden(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  if (file.extension() != ".gz") {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << file;
    return;
  }
  gzFile out = gzopen(file.c_str(), "wb9");
  ASSERT_NE(out, nullptr) << file;
  ASSERT_EQ(gzwrite(out, bytes.data(), unsigned(bytes.size())), int(bytes.size()));
  ASSERT_EQ(gzclose(out), Z_OK);
}

// The bytes `actual` (a dump, say) are those of the golden file `fixture`, stored gzipped when
// its name ends in .gz. `describe` names the place of an offset for the message.
inline void expectGoldenBytes(const std::string& actual, const std::string& fixture,
                              const std::function<std::string(size_t)>& describe) {
  const std::filesystem::path expectedFile = goldenPath(fixture);
  if (rewritingGolden()) {
    writeGolden(expectedFile, actual);
    return;
  }
  const std::string expected = readGolden(expectedFile);
  ASSERT_FALSE(expected.empty()) << expectedFile
                                 << " is missing: record it with VPC_REWRITE_GOLDEN=1";
  size_t differing = 0, first = std::min(actual.size(), expected.size());
  for (size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
    if (actual[i] == expected[i]) continue;
    if (differing++ == 0) first = i;
  }
  if (differing == 0 && actual.size() == expected.size()) return;
  std::string name = std::filesystem::path(fixture).filename().string();
  if (name.size() > 3 && name.ends_with(".gz")) name.resize(name.size() - 3);
  const std::filesystem::path actualCopy =
      goldenFailurePath(fixture, ".actual" + std::filesystem::path(name).extension().string());
  writeGolden(actualCopy, actual);
  ADD_FAILURE() << fixture << ": " << actual.size() << " bytes for " << expected.size() << ", "
                << differing << " differ, the first at " << describe(first)
                << "\n  actual: " << actualCopy
                << "\n  if the change is intended, rewrite with VPC_REWRITE_GOLDEN=1 and review";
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
