#pragma once
// Programs compiled into vornapc, and the small image files on disk that name them.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace machine {

class Machine;

// What DOS hands a program it has loaded.
struct ProgramLaunch {
  Machine& machine;
  uint16_t psp;         // program segment prefix; the load image follows at psp + 10h
  uint16_t endSegment;  // first paragraph after the program (its image and stack)
  std::string path;     // the full DOS path it was run by
};

struct ProgramInfo {
  std::string name;          // as the image file names it: "VORNA", "DEMO", ...
  uint16_t imageParagraphs;  // load image with data and stack, without the PSP
  // Returns normally for exit code 0; DOS terminate calls end it from anywhere below.
  std::function<void(ProgramLaunch&)> main;
};

class ProgramRegistry {
 public:
  void add(ProgramInfo info) { programs_.push_back(std::move(info)); }
  const ProgramInfo* find(std::string_view name) const;
  const std::vector<ProgramInfo>& all() const { return programs_; }

 private:
  std::vector<ProgramInfo> programs_;
};

// The image file of a built-in program: a fixed header naming it. The package disk holds
// these when vornapc is built without the DOS executables; tests use them for programs of
// their own.
std::vector<uint8_t> programImageFile(std::string_view name);
// How much of a file programNameInImage needs: an MZ header and a small-model load image
// (64 KB of code, a 64 KB data group).
constexpr size_t kProgramFileBytesRead = 0x200 + 0x20000;
// The program a file names: an image file's name, or the name in the signature of a DOS
// executable (machine/program_signature.h); nothing for any other file.
std::optional<std::string> programNameInImage(std::span<const uint8_t> file);

// Thrown by DOS terminate (4Ch) and terminate-and-stay-resident (31h); caught by exec.
struct ProgramExit {
  uint8_t code = 0;
  bool resident = false;
  uint16_t keepParagraphs = 0;
  bool broken = false;  // ended by Ctrl+C (INT 23h asked for it)
};

}  // namespace machine
