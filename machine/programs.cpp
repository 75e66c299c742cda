/*
 * Ties the bytes of a program file to the name of a built-in program. programNameInImage picks a
 * path by the first two bytes: an MZ or ZM executable is searched for a signature, and anything
 * else must start with the 16-byte header that programImageFile writes. Both paths end in nameIn,
 * which checks the name's characters, and ProgramRegistry::find can then look that name up without
 * regard to case.
 */
#include "machine/programs.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "machine/program_signature.h"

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
    // The pointer is into programs_, so it holds only until the next add(), which may move the
    // vector's elements.
    if (sameName(p.name, name)) return &p;
  }
  return nullptr;
}

std::vector<uint8_t> programImageFile(std::string_view name) {
  std::vector<uint8_t> file(sizeof kMagic + kNameBytes, 0);
  std::memcpy(file.data(), kMagic, sizeof kMagic);
  for (size_t i = 0; i < name.size() && i < kNameBytes; ++i) {
    file[sizeof kMagic + i] = uint8_t(std::toupper(static_cast<unsigned char>(name[i])));
  }
  return file;
}

namespace {
// A name of up to 8 letters, digits, '_' or '-', NUL-padded.
std::optional<std::string> nameIn(std::span<const uint8_t> bytes) {
  std::string name;
  for (const uint8_t c : bytes) {
    if (c == 0) break;
    if (!std::isalnum(c) && c != '_' && c != '-') return std::nullopt;
    name.push_back(char(c));
  }
  if (name.empty()) return std::nullopt;
  return name;
}

uint16_t word(std::span<const uint8_t> b, size_t at) {
  return uint16_t(b[at] | b[at + 1] << 8);
}

// The signature in a DOS executable's load image: at a paragraph boundary (the data group's
// start), within the image the header describes and the file holds.
std::optional<std::string> nameInExecutable(std::span<const uint8_t> file) {
  constexpr size_t kHeaderBytes = 0x1C;
  if (file.size() < kHeaderBytes) return std::nullopt;
  const uint16_t lastPageBytes = word(file, 2), pages = word(file, 4);
  const size_t imageStart = size_t(word(file, 8)) * 16;
  if (pages == 0 || lastPageBytes >= 512) return std::nullopt;
  // A last-page count of 0 means that the last page is full. With 3 pages and 100 bytes in the
  // last, the image ends at 3 * 512 - 412 = 1124, or at the end of the file if that comes first.
  const size_t imageEnd =
      std::min(size_t(pages) * 512 - (lastPageBytes != 0 ? 512 - lastPageBytes : 0), file.size());
  // The first marker found decides: a bad name after it gives nothing, and the search does not go
  // on.
  for (size_t at = imageStart; at + sizeof(ProgramSignature) <= imageEnd; at += 16) {
    if (std::memcmp(&file[at], kSignatureMarker, kSignatureMarkerBytes) == 0) {
      return nameIn(file.subspan(at + kSignatureMarkerBytes, kSignatureNameBytes));
    }
  }
  return std::nullopt;
}
}  // namespace

std::optional<std::string> programNameInImage(std::span<const uint8_t> file) {
  if (file.size() >= 2 &&
      ((file[0] == 'M' && file[1] == 'Z') || (file[0] == 'Z' && file[1] == 'M')))
    return nameInExecutable(file);
  if (file.size() < sizeof kMagic + kNameBytes) return std::nullopt;
  if (std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  return nameIn(file.subspan(sizeof kMagic, kNameBytes));
}

}  // namespace machine
