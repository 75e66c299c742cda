#pragma once
// Reads ld.lld's link map (-Map) of a DOS executable: which output section each input section
// and symbol lies in, and where.
#include <cstdint>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

namespace test {

struct MapEntry {
  std::string outputSection;  // ".text", ".data", ".bss", ".stack"
  uint64_t address = 0;       // the offset in its segment (VMA)
  uint64_t size = 0;
  std::string line;  // as the map has it
};

// The map's lines under an output section: the sections themselves, what lies in them and
// the symbols, each with its place. Assignments of the script (". = ...") are left out.
inline std::vector<MapEntry> readLinkMap(std::istream& in) {
  std::vector<MapEntry> entries;
  std::string line, current;
  std::getline(in, line);  // the heading: VMA LMA Size Align Out In Symbol
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string vma, lma, size, align;
    if (!(fields >> vma >> lma >> size >> align)) continue;
    // What follows the Align column: one blank before an output section, more before what
    // lies in it.
    const std::string rest = line.substr(size_t(fields.tellg()));
    const size_t indent = rest.find_first_not_of(' ');
    if (indent == std::string::npos) continue;
    const std::string text = rest.substr(indent);
    if (indent == 1) {
      // An output section, or an assignment at the top level (no section).
      current = text.find(' ') == std::string::npos ? text : "";
      if (current.empty()) continue;
    } else if (current.empty() || text.find(" = ") != std::string::npos) {
      continue;
    }
    entries.push_back(
        {current, std::stoull(vma, nullptr, 16), std::stoull(size, nullptr, 16), line});
  }
  return entries;
}

// The entries of the data group (constants, data, bss, stack) that end past 64 KB, of the
// code that do, and the far constants too large for a segment of their own.
inline std::vector<MapEntry> pastTheSegment(const std::vector<MapEntry>& entries) {
  std::vector<MapEntry> past;
  for (const MapEntry& e : entries) {
    const bool known = e.outputSection == ".text" || e.outputSection == ".data" ||
                       e.outputSection == ".bss" || e.outputSection == ".stack";
    if (known && e.address + e.size > 0x10000) past.push_back(e);
    // A far constant gets a segment of its own, whose offsets start below 16.
    if (e.outputSection == ".far" && e.line.find("(.far.") != std::string::npos && e.size > 0xFFF0)
      past.push_back(e);
  }
  return past;
}

}  // namespace test
