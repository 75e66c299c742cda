// Writes the package disk: each of the package's programs, README.TXT (from a text source,
// with DOS line ends) and GO.BAT with the default parameters. A program is its real DOS
// executable when DOS_DIR holds one (the DOS build's output), else its image file. A file that
// already holds the same bytes is left alone, so what is built from the disk is not made anew.
// Usage: mkdisk DISK_DIR README_SOURCE [DOS_DIR]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "machine/programs.h"
#include "package/package.h"

namespace {
namespace fs = std::filesystem;

// "VORNA ", the seven parameter characters, CR, LF: delay 2 and every other choice blank.
constexpr char kGoBat[] = "VORNA 2      \r\n";
static_assert(sizeof kGoBat - 1 == 15);

std::vector<uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == bytes.size() &&
      readFile(path) == bytes)
    return true;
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

// The program's DOS executable in `dosDir`, checked to carry its signature; its image file
// when there is none.
std::optional<std::vector<uint8_t>> programFile(const std::string& name, const fs::path& dosDir) {
  const fs::path exe = dosDir / (name + ".EXE");
  std::error_code ec;
  if (dosDir.empty() || !fs::exists(exe, ec)) return machine::programImageFile(name);
  std::vector<uint8_t> bytes = readFile(exe);
  if (machine::programNameInImage(bytes) != name) {
    std::fprintf(stderr, "mkdisk: %s does not carry the signature of %s\n", exe.c_str(),
                 name.c_str());
    return std::nullopt;
  }
  return bytes;
}

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: mkdisk DISK_DIR README_SOURCE [DOS_DIR]\n");
    return 2;
  }
  const fs::path dosDir = argc == 4 ? argv[3] : "";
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
    const auto file = programFile(program.name, dosDir);
    ok &= file && writeFile(disk / (program.name + ".EXE"), *file);
  }
  ok &= writeFile(disk / "README.TXT", withDosLineEnds(text));
  ok &= writeFile(disk / "GO.BAT", std::vector<uint8_t>(kGoBat, kGoBat + sizeof kGoBat - 1));
  return ok ? 0 : 1;
}
