/*
 * Turns the command line into an Options value, and the same table that drives the parsing also
 * writes the help text. Each table row joins an option's spelling to its help and to a function
 * that checks the value and stores it. parseOptions walks the arguments from left to right, looks
 * up the row and calls that function, which throws an OptionError when the value is bad. A check
 * that involves two options waits until all arguments are read, so their order does not matter. A
 * doubtful but usable value adds a warning instead of throwing.
 */
#include "host/options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <system_error>

#include "machine/memory.h"

namespace host {
namespace {
// Shared by setSpeed and setPcSpeed. Their messages and the help table spell out 1000 by hand, so
// they must change with it.
constexpr double kMaxSpeed = 1000.0;

// Returns the exception instead of throwing it, so the throw stays visible at the place that
// refuses the value.
OptionError error(std::string message) {
  return OptionError{std::move(message)};
}

// The size test must come first: with a tail longer than s the subtraction would wrap around.
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Works on a copy, so the caller keeps the spelling the user gave. The cast matters because
// std::tolower is undefined for negative values, which a plain char may hold for non-ASCII bytes.
std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The match is exact, letter case included: "Window" is refused. Given twice, the last one wins.
void setFrontend(Options& o, const std::string& v) {
  if (v == "window") {
    o.frontend = FrontendKind::kWindow;
  } else if (v == "terminal") {
    o.frontend = FrontendKind::kTerminal;
  } else if (v == "headless") {
    o.frontend = FrontendKind::kHeadless;
  } else {
    throw error("--frontend " + v + ": use window, terminal or headless");
  }
}

// Whether the clock goes with --speed is not decided here, because --speed may still follow;
// parseOptions compares them at the end.
void setClock(Options& o, const std::string& v) {
  if (v == "virtual") {
    o.clock = machine::ClockKind::kVirtual;
  } else if (v == "real") {
    o.clock = machine::ClockKind::kReal;
  } else {
    throw error("--clock " + v + ": use virtual or real");
  }
}

// A decimal number and nothing else, in any locale: "2", "0.5", "1e2"; no sign, no blanks.
// (The page's C++ library has no std::from_chars for a double.)
std::optional<double> decimal(const std::string& v) {
  // Turns away a sign, a leading blank and words such as "inf" before the stream sees them.
  if (v.empty() || !(std::isdigit(static_cast<unsigned char>(v[0])) || v[0] == '.')) {
    return std::nullopt;
  }
  // A new stream takes the global locale, which might expect a decimal comma; the classic one
  // makes '.' the decimal point.
  std::istringstream in(v);
  in.imbue(std::locale::classic());
  double value = 0;
  in >> std::noskipws >> value;
  // The whole text must be used up: "4x" reads as 4, then the x is still there and it is refused.
  // A number too large for a double, such as "1e999", sets the fail bit.
  if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  return value;
}

// Text that is no number becomes 0, which the range check refuses anyway, so one message serves
// both cases.
void setSpeed(Options& o, const std::string& v) {
  const double speed = decimal(v).value_or(0);
  if (!std::isfinite(speed) || speed <= 0 || speed > kMaxSpeed) {
    throw error("--speed " + v + ": give a factor above 0 and at most 1000, such as 4 or 0.5");
  }
  o.speed = speed;
}

// Unlike for --speed, 0 is a valid factor here, so unreadable text becomes -1 to fall outside the
// range.
void setPcSpeed(Options& o, const std::string& v) {
  const double speed = decimal(v).value_or(-1);
  if (!std::isfinite(speed) || speed < 0 || speed > kMaxSpeed) {
    throw error("--pc-speed " + v + ": give a factor from 0 to 1000, such as 2 or 0.5");
  }
  o.pcSpeed = speed;
}

void setMemory(Options& o, const std::string& v) {
  unsigned kb = 0;
  // from_chars skips no blanks and takes no sign for an unsigned type. It stops at the first
  // character that does not fit, so "640K" gives 640 with end at the K, and the comparison of end
  // refuses it. Empty text gives an error code.
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), kb);
  if (ec != std::errc{} || end != v.data() + v.size() || kb < kMinMemoryKb || kb > kMaxMemoryKb) {
    throw error("--memory " + v + ": give the conventional memory in KB, 64 to 640");
  }
  o.memoryKb = uint16_t(kb);
}

void setPinTicks(Options& o, const std::string& v) {
  uint32_t ticks = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), ticks);
  // Ticks count from 0, so kTicksPerDay itself is already out of range. The message names the
  // largest valid count by hand.
  if (ec != std::errc{} || end != v.data() + v.size() || ticks >= machine::bda::kTicksPerDay) {
    throw error("--pin-ticks " + v + ": give a tick count from 0 to 1573039 (a day's ticks)");
  }
  o.pinTicks = ticks;
}

// The N of a trailing ":free=N", or nothing when dir does not end in one.
std::optional<uint32_t> takeFreeClusters(std::string& dir, const std::string& v) {
  // Only the last colon is looked at, so the flag is found just at the end of dir. Text that
  // starts with ":free=" but has a bad number throws instead of being taken for part of the
  // directory name. v is needed only for the message.
  const size_t colon = dir.rfind(':');
  if (colon == std::string::npos || dir.compare(colon, 6, ":free=") != 0) return std::nullopt;
  const std::string n = dir.substr(colon + 6);
  uint32_t clusters = 0;
  const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), clusters);
  if (n.empty() || ec != std::errc{} || end != n.data() + n.size() || clusters > 0xFFFF) {
    throw error("--drive " + v + ": free=N takes the free clusters (32 KiB each), 0 to 65535");
  }
  // Cut off only once the number is accepted, so the caller's loop sees the next flag at the end.
  dir.resize(colon);
  return clusters;
}

// X=DIR[:ro][:nosector][:free=N][:copy], the flags in any order.
DriveOption parseDrive(const std::string& v) {
  // A letter, '=' and at least one more character are needed, so "C=" already fails here.
  if (v.size() < 3 || v[1] != '=' || !std::isalpha(static_cast<unsigned char>(v[0]))) {
    throw error("--drive " + v + ": write it as LETTER=DIRECTORY, such as C=/home/me/dos");
  }
  DriveOption d;
  d.letter = char(std::toupper(static_cast<unsigned char>(v[0])));
  std::string dir = v.substr(2);
  for (;;) {
    if (endsWith(dir, ":ro")) {
      d.readOnly = true;
      dir.resize(dir.size() - 3);
    } else if (endsWith(dir, ":nosector")) {
      d.sectorReadable = false;
      dir.resize(dir.size() - 9);
    } else if (endsWith(dir, ":copy")) {
      d.copy = true;
      dir.resize(dir.size() - 5);
    } else if (const std::optional<uint32_t> free = takeFreeClusters(dir, v)) {
      // The condition tests whether there is a number, not whether it is nonzero, so ":free=0" is
      // kept as well.
      d.freeClusters = free;
    } else {
      break;
    }
  }
  std::error_code ec;
  // The full name is tried first, so a directory with a colon in its own name is still accepted.
  // The error_code forms keep a file system error from throwing something other than an
  // OptionError.
  if (const size_t colon = dir.rfind(':');
      colon != std::string::npos && !std::filesystem::is_directory(dir, ec) &&
      std::filesystem::is_directory(dir.substr(0, colon), ec)) {
    // "C=/tmp:rw": the directory is there, the flag is not one we know.
    throw error("--drive " + v + ": unknown flag " + dir.substr(colon) +
                " (the flags are :ro, :nosector, :free=N and :copy)");
  }
  // The name can be empty even after the length check above: "C=:ro" passes it, and removing the
  // flag leaves nothing.
  if (dir.empty() || !std::filesystem::is_directory(dir, ec)) {
    throw error("--drive " + v + ": " +
                (dir.empty() ? "no directory given" : dir + " is not a directory"));
  }
  // Makes the path absolute with its links resolved, so it no longer depends on the current
  // directory.
  d.directory = std::filesystem::canonical(dir, ec);
  if (ec) throw error("--drive " + v + ": " + ec.message());
  return d;
}

void addDrive(Options& o, const std::string& v) {
  DriveOption d = parseDrive(v);
  // parseDrive has already made the letters upper case, so "c=" and "C=" count as the same drive.
  for (const DriveOption& earlier : o.drives) {
    if (earlier.letter == d.letter) {
      throw error("--drive " + v + ": drive " + std::string(1, d.letter) +
                  ": is given twice; map each letter once");
    }
  }
  o.drives.push_back(std::move(d));
}

// Only an empty name and a directory are refused here; whether the file exists is not checked.
void setScript(Options& o, const std::string& v) {
  if (v.empty()) throw error("--script needs a file name");
  std::error_code ec;
  if (std::filesystem::is_directory(v, ec)) {
    throw error("--script " + v + ": is a directory; give the script file in it");
  }
  o.script = std::filesystem::path(v);
}

void setRecord(Options& o, const std::string& v) {
  if (v.empty()) throw error("--record needs a file name");
  // Letter case is ignored, so "TUBES.GIF" brings no warning. The name is used as given in either
  // case.
  if (!endsWith(lower(v), ".gif")) {
    o.warnings.push_back("--record " + v +
                         ": the recording is an animated GIF, though the name does not end "
                         "in .gif");
  }
  o.record = std::filesystem::path(v);
}

void setRecordLimit(Options& o, const std::string& v) {
  uint32_t mb = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), mb);
  // The top value, 1048576 MB, is 2 to the power of 40 bytes, so the limit in bytes needs 64-bit
  // arithmetic.
  if (ec != std::errc{} || end != v.data() + v.size() || mb > 1048576) {
    throw error("--record-limit " + v + ": give the most the recording may take in MB, " +
                "0 to 1048576 (0: no limit)");
  }
  o.recordLimitMb = mb;
}

// The command is stored as written; nothing here checks that it can be run.
void setRun(Options& o, const std::string& v) {
  if (v.empty()) throw error("--run needs a command (--run REM boots without AUTOEXEC.BAT)");
  o.run = v;
}

void setPixels(Options& o, const std::string& v) {
  if (v == "sharp") {
    o.pixels = PixelLook::kSharp;
  } else if (v == "integer") {
    o.pixels = PixelLook::kInteger;
  } else if (v == "square") {
    o.pixels = PixelLook::kSquare;
  } else {
    throw error("--pixels " + v + ": use sharp, integer or square");
  }
}

void setTerminalPictures(Options& o, const std::string& v) {
  if (v == "auto") {
    o.terminalPictures = TerminalPictures::kAuto;
  } else if (v == "symbols") {
    o.terminalPictures = TerminalPictures::kSymbols;
  } else if (v == "sixel") {
    o.terminalPictures = TerminalPictures::kSixel;
  } else if (v == "kitty") {
    o.terminalPictures = TerminalPictures::kKitty;
  } else {
    throw error("--terminal-pictures " + v + ": use auto, symbols, sixel or kitty");
  }
}

// The rows stand in the order the help prints them. An empty value text marks a switch that takes
// no value, and an empty example makes the help entry a single line. The array size must grow with
// each new row: one row too many does not compile, while too few would leave a blank entry at the
// end.
constexpr std::array<OptionEntry, 18> kOptions = {{
    {"--frontend", "", "window|terminal|headless",
     "where the screen is shown; headless shows nothing (for scripts and tests)",
     "--frontend terminal", setFrontend},
    {"--clock", "", "virtual|real",
     "machine time: real follows the host clock; virtual is deterministic and jumps\n"
     "through every wait. Default: virtual for headless, real otherwise",
     "--frontend headless --clock real", setClock},
    {"--speed", "", "N",
     "real clock only: N machine seconds pass in each host second (above 0, "
     "at most 1000)",
     "--speed 10", setSpeed},
    {"--pc-speed", "", "N",
     "drawing and BIOS and DOS calls take the time they took on a 386 PC of the\n"
     "package's time divided by N (default 1: speed 9 draws a scene in about a\n"
     "second); 0 makes them take no time, as fast as the host draws (0 to 1000)",
     "--pc-speed 4", setPcSpeed},
    {"--script", "", "FILE",
     "follow the commands in FILE (wait, idle, key, type, reboot, snap, text, dump,\n"
     "expect-mode, quit; see docs/SCRIPTS.md); relative output file names are relative\n"
     "to the current directory",
     "--frontend headless --script boot.vpcs", setScript},
    {"--drive", "", "X=DIR[:ro][:nosector][:free=N][:copy]",
     "map drive X: (A to Z) to the host directory DIR (once per letter); :ro\n"
     "write-protects it (files open, but nothing can be written, made or removed),\n"
     ":nosector makes absolute sector reads fail, :free=N makes it report N free\n"
     "clusters of 32 KiB (0 to 65535; writes are not limited), :copy maps a writable\n"
     "copy of DIR that vornapc removes when it ends. Defaults: A: is the package disk\n"
     "(build/disk), write-protected; C: is $XDG_DATA_HOME/vornapc/c\n"
     "(~/.local/share/vornapc/c)",
     "--drive A=build/disk:copy --drive D=/tmp/dosd:free=40000:nosector", addDrive},
    {"--run", "", "\"CMD\"", "run CMD at boot instead of C:\\AUTOEXEC.BAT", "--run \"A:\\DEMO\"",
     setRun},
    {"--memory", "", "KB", "conventional memory in KB, 64 to 640 (default 640)", "--memory 512",
     setMemory},
    {"--pin-ticks", "", "N",
     "the BIOS time of day (INT 1Ah function 00h) always reads N ticks, so the\n"
     "programs' random numbers repeat from run to run (the tick count itself runs on);\n"
     "the same as TICKPIN N in DOSBox, for runs compared with it",
     "--pin-ticks 600000 --run \"A:\\DEMO\"", setPinTicks},
    {"--record", "", "FILE.gif",
     "record the screen as an animated GIF. Only what changes takes room: a still picture\n"
     "next to nothing however long it shows, the tubes about 3 MB a minute of machine\n"
     "time (200 MB an hour; under the virtual clock a long wait records all of it)",
     "--record tubes.gif --run \"A:\\DEMO\"", setRecord},
    {"--record-limit", "", "MB",
     "the recording ends, its file complete, before it grows past MB megabytes\n"
     "(default 1024; 0: no limit); the run goes on",
     "--record tubes.gif --record-limit 50", setRecordLimit},
    {"--pixels", "", "sharp|integer|square",
     "window: how the picture is scaled. sharp (the default): to the 4:3 shape of a\n"
     "VGA monitor by whole multiples, then one smooth step to the exact size; integer:\n"
     "by whole multiples only, as near 4:3 as they come; square: square pixels (16:10)",
     "--pixels integer", setPixels},
    {"--terminal-pictures", "", "auto|symbols|sixel|kitty",
     "terminal: how the graphics screen is drawn: block symbols, sixel or kitty graphics.\n"
     "Default (auto): pictures where the terminal is known to show them (not inside tmux)",
     "--frontend terminal --terminal-pictures sixel", setTerminalPictures},
    {"--aspect", "", "", "terminal: shape the picture 4:3 as a VGA monitor does", "--aspect",
     [](Options& o, const std::string&) { o.aspect = true; }},
    {"--fullscreen", "", "", "window: start in full screen (Alt+Enter switches)", "--fullscreen",
     [](Options& o, const std::string&) { o.fullscreen = true; }},
    {"--verbose", "", "", "say which front-end was chosen and why", "--verbose",
     [](Options& o, const std::string&) { o.verbose = true; }},
    {"--help", "-h", "", "print this text", "",
     [](Options& o, const std::string&) { o.help = true; }},
    {"--version", "", "", "print the version", "",
     [](Options& o, const std::string&) { o.version = true; }},
}};

// Names must match in full; abbreviations are not accepted. The pointer leads into the constant
// table, so it stays valid.
const OptionEntry* findOption(const std::string& name) {
  for (const OptionEntry& entry : optionTable()) {
    // Without the test for an empty alias, an empty argument would match the first row that has
    // none.
    if (entry.name == name || (!entry.alias.empty() && entry.alias == name)) return &entry;
  }
  return nullptr;
}
}  // namespace

std::span<const OptionEntry> optionTable() {
  return kOptions;
}

// Accepts both "--speed 10" and "--speed=10". Repeating an option overwrites its earlier value,
// except that drives and warnings add up. --help does not end the loop, so a bad argument after it
// is still reported.
Options parseOptions(const std::vector<std::string>& args) {
  Options o;
  for (size_t next = 0; next < args.size();) {
    std::string name = args[next++];
    std::optional<std::string> value;
    // Splits at the first '=' only, so "--drive=C=/tmp" gives "--drive" and "C=/tmp". The rfind at
    // position 0 is a test for the leading "--"; other arguments are left whole.
    if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    const OptionEntry* entry = findOption(name);
    if (entry == nullptr) {
      throw error((name.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + name +
                  " (vornapc --help lists the options)");
    }
    if (entry->value.empty()) {
      // Tests for presence, so "--aspect=" is refused too, though its value is empty.
      if (value) throw error(name + " takes no value");
      entry->apply(o, "");
      continue;
    }
    if (!value) {
      if (next >= args.size()) throw error(name + " needs a value (see --help)");
      // The next argument is taken whatever it looks like: "--run --help" makes "--help" the
      // command.
      value = args[next++];
    }
    entry->apply(o, *value);
  }
  if (o.speed && o.clock == machine::ClockKind::kVirtual) {
    throw error("--speed sets the pace of the real clock; it does not go with --clock virtual");
  }
  return o;
}

// The option list comes from the table, but the host keys and exit statuses below are fixed text,
// to be kept in step by hand.
std::string helpText() {
  std::string text =
      "vornapc - a small virtual PC (VGA, BIOS, DOS) that runs the VORNA screen-saver package\n"
      "\n"
      "usage: vornapc [OPTION]...\n\n";
  for (const OptionEntry& entry : optionTable()) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely on "  " + std::string(...).
    std::string head = "  ";
    head += entry.name;
    if (!entry.value.empty()) {
      head += ' ';
      head += entry.value;
    }
    if (entry.example.empty()) {
      // Short ones on one line.
      head.resize(std::max<size_t>(head.size() + 1, 14), ' ');
      text += head + std::string(entry.help) + "\n";
      continue;
    }
    text += head + "\n";
    size_t start = 0;
    while (start <= entry.help.size()) {
      // At the last line find returns npos, which min turns into the text's size. For "ab\ncd" the
      // lines are 0 to 2 and 3 to 5; start then becomes 6, past the size of 5, and the loop ends.
      const size_t end = std::min(entry.help.find('\n', start), entry.help.size());
      text += "        " + std::string(entry.help.substr(start, end - start)) + "\n";
      start = end + 1;
    }
    text += "        example: vornapc " + std::string(entry.example) + "\n";
  }
  // The raw string begins with the line break after its parenthesis, which leaves a blank line
  // below the options.
  text += R"(
Host keys (the window; the terminal where it passes them on):
  Alt+Enter   window: full screen on and off
  Ctrl+F5     window: save a screenshot (vornapc-DATE-TIME.png in the current directory)
  Ctrl+F9     switch the machine off (also the window's close button; in the terminal
              also Ctrl+], for terminals without Ctrl+F-keys)
  Ctrl+F11    terminal: zoom a quarter of the graphics screen to the whole terminal, for
              dialogs a small terminal cannot show legibly; again for the next quarter
              (top left, top right, bottom left, bottom right), then the whole screen
  Ctrl+F12    give the machine Ctrl+Alt+Del (reboot), which the desktop keeps for itself
  Ctrl+C and Ctrl+Break (Ctrl+Pause) go to the machine, as on a PC.

Exit status: 0 when the machine was switched off (EXIT, a power-off key, the end of the
script or its quit), 1 when a script's expect-mode failed or its idle timed out, 2 for a
bad option or script line, 3 when the guest crashed the machine, 4 when a file it was to
write (snap, text, dump, --record, the default C:) could not be written, 128 + N when
signal N ended the run.
)";
  return text;
}

std::string versionText() {
  // Beginning with a std::string makes + join text; two string literals cannot be added.
  return std::string("vornapc ") + VPC_VERSION + "\n";
}

}  // namespace host
