#pragma once
// What the DOSBox tests read back: host files whole, vornapc's dump format (as DUMPKEY writes
// it in DOSBox and a script's `dump` in vornapc), and a drive's files for before-and-after
// comparisons.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace test {

// A host file's bytes ("" when it is missing).
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// VPCDUMP1, mode, page, cursor row and column; A000:0000; the DAC; B800:0000.
constexpr size_t kDumpPixels = 12;
constexpr size_t kDumpDac = kDumpPixels + 64000;
constexpr size_t kDumpText = kDumpDac + 768;
constexpr size_t kDumpBytes = kDumpText + 4000;

// The characters of text row `row` (0 to 24) of a dump's text screen, trailing blanks cut.
inline std::string characters(const std::string& dump, int row) {
  std::string line;
  for (int column = 0; column < 80; ++column)
    line += dump[kDumpText + size_t(row * 80 + column) * 2];
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

// How many of the 64,000 mode 13h pixels two whole dumps differ in.
inline int differingPixels(const std::string& a, const std::string& b) {
  int differing = 0;
  for (size_t i = 0; i < 64000; ++i) differing += a[kDumpPixels + i] != b[kDumpPixels + i];
  return differing;
}
inline bool samePalette(const std::string& a, const std::string& b) {
  return a.compare(kDumpDac, 768, b, kDumpDac, 768) == 0;
}

// Every file under `root`, by its path there ("VORNA/GO.BAT"), with its bytes; what
// `leaveOut` names is left out (the rig's helpers, its dumps).
template <typename LeaveOut>
std::map<std::string, std::string> filesUnder(const std::filesystem::path& root,
                                              LeaveOut leaveOut) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).generic_string();
    if (entry.is_regular_file() && !leaveOut(name)) files[name] = readFile(entry.path());
  }
  return files;
}
inline std::map<std::string, std::string> filesUnder(const std::filesystem::path& root) {
  return filesUnder(root, [](const std::string&) { return false; });
}

}  // namespace test
