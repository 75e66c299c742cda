/*
 * Looks up built-in programs by name, ignoring case, and writes and reads the small image files
 * that stand for them on disk. Names are stored in upper case, and reading rejects a file whose
 * header or name does not fit.
 */
#include "machine/programs.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace machine {
namespace {
// "VPCEXE", EOF, version 1, then the program's name in 8 bytes, NUL-padded.
constexpr char kMagic[8] = {'V', 'P', 'C', 'E', 'X', 'E', 0x1A, 0x01};
constexpr size_t kNameBytes = 8;

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}
}  // namespace

const ProgramInfo* ProgramRegistry::find(std::string_view name) const {
  for (const ProgramInfo& p : programs_) {
    // The pointer aims into the vector, so a later add() may leave it dangling.
    if (sameName(p.name, name)) return &p;
  }
  return nullptr;
}

std::vector<uint8_t> programImageFile(std::string_view name) {
  std::vector<uint8_t> file(sizeof kMagic + kNameBytes, 0);
  std::memcpy(file.data(), kMagic, sizeof kMagic);
  // A longer name is cut to eight bytes; "demo" becomes "DEMO" and four zero bytes.
  for (size_t i = 0; i < name.size() && i < kNameBytes; ++i) {
    file[sizeof kMagic + i] = uint8_t(std::toupper(static_cast<unsigned char>(name[i])));
  }
  return file;
}

std::optional<std::string> programNameInImage(std::span<const uint8_t> file) {
  // The length check comes first because memcmp and the name loop read that many bytes.
  if (file.size() < sizeof kMagic + kNameBytes) return std::nullopt;
  if (std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  std::string name;
  for (size_t i = 0; i < kNameBytes; ++i) {
    const uint8_t c = file[sizeof kMagic + i];
    if (c == 0) break;
    if (!std::isalnum(c) && c != '_' && c != '-') return std::nullopt;
    name.push_back(char(c));
  }
  if (name.empty()) return std::nullopt;
  return name;
}

}  // namespace machine
