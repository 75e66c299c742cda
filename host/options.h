#pragma once
// The vornapc command line, parsed into a plain record.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "machine/clock.h"

namespace host {

enum class FrontendKind { kAuto, kWindow, kTerminal, kHeadless };

struct DriveOption {
  char letter = 'C';
  std::filesystem::path directory;  // absolute
  bool readOnly = false;            // ":ro"
  bool sectorReadable = true;       // ":nosector" clears it
};

struct Options {
  FrontendKind frontend = FrontendKind::kAuto;
  std::optional<machine::ClockKind> clock;  // unset: chosen with the front-end
  std::optional<double> speed;
  double pcSpeed = 1.0;  // the reference PC's speed: what drawing and BIOS/DOS calls cost
  std::optional<std::filesystem::path> script;
  std::vector<DriveOption> drives;  // in order; a later one for the same letter wins
  std::optional<std::string> run;
  uint16_t memoryKb = 640;
  std::optional<std::filesystem::path> record;
  bool aspect = false;
  bool fullscreen = false;
  bool help = false;
  bool version = false;
};

// A command line vornapc cannot run with; the message is for the user (exit status 2).
struct OptionError {
  std::string message;
};

constexpr uint16_t kMinMemoryKb = 64;
constexpr uint16_t kMaxMemoryKb = 640;

// `args` are the arguments after the program name. Throws OptionError.
Options parseOptions(const std::vector<std::string>& args);
std::string helpText();
std::string versionText();

}  // namespace host
