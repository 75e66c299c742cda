#pragma once
// The vornapc command line, parsed into a plain record.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/render/scaling.h"
#include "machine/clock.h"

namespace host {

enum class FrontendKind { kAuto, kWindow, kTerminal, kHeadless };

// How the terminal shows mode 13h: as its environment says, or as asked.
enum class TerminalPictures { kAuto, kSymbols, kSixel, kKitty };

// How the window scales the picture (render/scaling.h).
using PixelLook = render::ScaleLook;

struct DriveOption {
  char letter = 'C';
  std::filesystem::path directory;       // absolute
  bool readOnly = false;                 // ":ro"
  bool sectorReadable = true;            // ":nosector" clears it
  std::optional<uint32_t> freeClusters;  // ":free=N": the free space the drive reports
  bool copy = false;                     // ":copy": a writable copy of DIR is mapped
};

struct Options {
  FrontendKind frontend = FrontendKind::kAuto;
  std::optional<machine::ClockKind> clock;  // unset: chosen with the front-end
  std::optional<double> speed;
  double pcSpeed = 1.0;  // the reference PC's speed: what drawing and BIOS/DOS calls cost
  std::optional<std::filesystem::path> script;
  std::vector<DriveOption> drives;  // in order, one per letter
  std::optional<std::string> run;
  uint16_t memoryKb = 640;
  std::optional<uint32_t> pinTicks;  // time of day always reads this many ticks
  std::optional<std::filesystem::path> record;
  uint32_t recordLimitMb = 1024;  // the recording ends before its file passes this; 0: never
  bool aspect = false;            // the terminal's picture in the 4:3 shape
  PixelLook pixels = PixelLook::kSharp;
  bool fullscreen = false;
  TerminalPictures terminalPictures = TerminalPictures::kAuto;
  bool verbose = false;  // say which front-end was chosen and why
  bool help = false;
  bool version = false;
  // Accepted, but probably not what was meant ("--record x.png"): shown before the run.
  std::vector<std::string> warnings;
};

// One vornapc option, described once: the parser, --help and the tests read this table.
struct OptionEntry {
  std::string_view name;     // "--frontend"
  std::string_view alias;    // "-h", or empty
  std::string_view value;    // what follows it in --help ("FILE"); empty for a flag
  std::string_view help;     // the lines of --help below the name
  std::string_view example;  // arguments after "vornapc " in the example, empty for none
  // Takes the value (empty for a flag) into the options; throws OptionError.
  void (*apply)(Options& options, const std::string& value);
};
std::span<const OptionEntry> optionTable();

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
