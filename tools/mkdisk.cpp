// Writes the package disk: the image file of each of the package's programs, README.TXT
// (from a text source, with DOS line ends) and GO.BAT with the default parameters.
// Usage: mkdisk DISK_DIR README_SOURCE
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "package/package.h"
#include "machine/programs.h"

namespace {
namespace fs = std::filesystem;

// "VORNA ", the seven parameter characters, CR, LF: delay 2 and every other choice blank.
constexpr char kGoBat[] = "VORNA 2      \r\n";
static_assert(sizeof kGoBat - 1 == 15);

bool writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  if (!out) std::fprintf(stderr, "mkdisk: cannot write %s\n", path.c_str());
  return bool(out);
}

std::vector<uint8_t> withDosLineEnds(const std::string& text) {
  std::vector<uint8_t> out;
  for (const char c : text) {
    if (c == '\r') continue;
    if (c == '\n') out.push_back('\r');
    out.push_back(uint8_t(c));
  }
  return out;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkdisk DISK_DIR README_SOURCE\n");
    return 2;
  }
  const fs::path disk = argv[1];
  std::error_code ec;
  fs::create_directories(disk, ec);
  if (ec) {
    std::fprintf(stderr, "mkdisk: cannot create %s: %s\n", disk.c_str(), ec.message().c_str());
    return 1;
  }
  std::ifstream readme(argv[2], std::ios::binary);
  if (!readme) {
    std::fprintf(stderr, "mkdisk: cannot read %s\n", argv[2]);
    return 1;
  }
  const std::string text{std::istreambuf_iterator<char>(readme), std::istreambuf_iterator<char>()};

  bool ok = true;
  for (const machine::ProgramInfo& program : package::packagePrograms()) {
    ok &= writeFile(disk / (program.name + ".EXE"), machine::programImageFile(program.name));
  }
  ok &= writeFile(disk / "README.TXT", withDosLineEnds(text));
  ok &= writeFile(disk / "GO.BAT", std::vector<uint8_t>(kGoBat, kGoBat + sizeof kGoBat - 1));
  return ok ? 0 : 1;
}
