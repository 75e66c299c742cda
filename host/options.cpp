#include "host/options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace host {
namespace {
constexpr double kMaxSpeed = 1000.0;

struct Reader {
  const std::vector<std::string>& args;
  size_t next = 0;
  bool done() const { return next >= args.size(); }
};

OptionError error(std::string message) {
  return OptionError{std::move(message)};
}

bool isFlag(const std::string& name) {
  return name == "--aspect" || name == "--fullscreen" || name == "--help" || name == "-h" ||
         name == "--version";
}

bool takesValue(const std::string& name) {
  return name == "--frontend" || name == "--clock" || name == "--speed" || name == "--script" ||
         name == "--drive" || name == "--run" || name == "--memory" || name == "--record" ||
         name == "--pc-speed";
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

FrontendKind parseFrontend(const std::string& v) {
  if (v == "window") return FrontendKind::kWindow;
  if (v == "terminal") return FrontendKind::kTerminal;
  if (v == "headless") return FrontendKind::kHeadless;
  throw error("--frontend " + v + ": use window, terminal or headless");
}

machine::ClockKind parseClock(const std::string& v) {
  if (v == "virtual") return machine::ClockKind::kVirtual;
  if (v == "real") return machine::ClockKind::kReal;
  throw error("--clock " + v + ": use virtual or real");
}

double parseSpeed(const std::string& v) {
  double speed = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), speed);
  if (ec != std::errc{} || end != v.data() + v.size() || !std::isfinite(speed) || speed <= 0 ||
      speed > kMaxSpeed) {
    throw error("--speed " + v + ": give a factor above 0 and at most 1000, such as 4 or 0.5");
  }
  return speed;
}

double parsePcSpeed(const std::string& v) {
  double speed = -1;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), speed);
  if (ec != std::errc{} || end != v.data() + v.size() || !std::isfinite(speed) || speed < 0 ||
      speed > kMaxSpeed) {
    throw error("--pc-speed " + v + ": give a factor from 0 to 1000, such as 2 or 0.5");
  }
  return speed;
}

uint16_t parseMemory(const std::string& v) {
  unsigned kb = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), kb);
  if (ec != std::errc{} || end != v.data() + v.size() || kb < kMinMemoryKb || kb > kMaxMemoryKb) {
    throw error("--memory " + v + ": give the conventional memory in KB, 64 to 640");
  }
  return uint16_t(kb);
}

// X=DIR[:ro][:nosector], the flags in either order.
DriveOption parseDrive(const std::string& v) {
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
    } else {
      break;
    }
  }
  std::error_code ec;
  if (dir.empty() || !std::filesystem::is_directory(dir, ec)) {
    throw error("--drive " + v + ": " +
                (dir.empty() ? "no directory given" : dir + " is not a directory"));
  }
  d.directory = std::filesystem::canonical(dir, ec);
  if (ec) throw error("--drive " + v + ": " + ec.message());
  return d;
}
}  // namespace

Options parseOptions(const std::vector<std::string>& args) {
  Options o;
  Reader in{args};
  while (!in.done()) {
    std::string name = args[in.next++];
    std::optional<std::string> value;
    if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (isFlag(name)) {
      if (value) throw error(name + " takes no value");
      if (name == "--aspect") o.aspect = true;
      if (name == "--fullscreen") o.fullscreen = true;
      if (name == "--help" || name == "-h") o.help = true;
      if (name == "--version") o.version = true;
      continue;
    }
    if (!takesValue(name)) {
      throw error(name.rfind("-", 0) == 0 ? "unknown option " + name
                                          : "unexpected argument " + name);
    }
    if (!value) {
      if (in.done()) throw error(name + " needs a value (see --help)");
      value = args[in.next++];
    }
    const std::string& v = *value;
    if (name == "--frontend") o.frontend = parseFrontend(v);
    if (name == "--clock") o.clock = parseClock(v);
    if (name == "--speed") o.speed = parseSpeed(v);
    if (name == "--memory") o.memoryKb = parseMemory(v);
    if (name == "--pc-speed") o.pcSpeed = parsePcSpeed(v);
    if (name == "--drive") o.drives.push_back(parseDrive(v));
    if (name == "--script" || name == "--record") {
      if (v.empty()) throw error(name + " needs a file name");
      (name == "--script" ? o.script : o.record) = std::filesystem::path(v);
    }
    if (name == "--run") {
      if (v.empty()) throw error("--run needs a command (--run REM boots without AUTOEXEC.BAT)");
      o.run = v;
    }
  }
  if (o.speed && o.clock == machine::ClockKind::kVirtual) {
    throw error("--speed sets the pace of the real clock; it does not go with --clock virtual");
  }
  return o;
}

std::string helpText() {
  return R"(vornapc - a small virtual PC (VGA, BIOS, DOS) that runs the VORNA screen-saver package

usage: vornapc [OPTION]...

  --frontend window|terminal|headless
        where the screen is shown; headless shows nothing (for scripts and tests)
        example: vornapc --frontend terminal
  --clock virtual|real
        machine time: real follows the host clock; virtual is deterministic and jumps
        through every wait. Default: virtual for headless, real otherwise
        example: vornapc --frontend headless --clock real
  --speed N
        real clock only: N machine seconds pass in each host second
        example: vornapc --speed 10
  --pc-speed N
        drawing and BIOS and DOS calls take the time they took on a 386 PC of the
        package's time divided by N (default 1: speed 9 draws a scene in about a
        second); 0 makes them take no time, as fast as the host draws
        example: vornapc --pc-speed 4
  --script FILE
        follow the commands in FILE (wait, idle, key, type, snap, text, dump,
        expect-mode, quit); relative output file names are relative to the current
        directory
        example: vornapc --frontend headless --script boot.vpc
  --drive X=DIR[:ro][:nosector]
        map drive X: to the host directory DIR (repeatable); :ro makes it read-only,
        :nosector makes absolute sector reads fail. Defaults: A: is the package disk,
        C: is $XDG_DATA_HOME/vornapc/c (~/.local/share/vornapc/c)
        example: vornapc --drive C=/tmp/dosc --drive D=/srv/floppy:ro:nosector
  --run "CMD"
        run CMD at boot instead of C:\AUTOEXEC.BAT
        example: vornapc --run "A:\DEMO"
  --memory KB
        conventional memory in KB, 64 to 640 (default 640)
        example: vornapc --memory 512
  --record FILE.gif
        record the screen as an animated GIF
        example: vornapc --record tubes.gif --run "A:\DEMO"
  --aspect
        window: stretch to the 4:3 shape of a VGA monitor
        example: vornapc --aspect
  --fullscreen
        window: start in full screen (Alt+Enter switches)
        example: vornapc --fullscreen
  --help      print this text
  --version   print the version

Exit status: 0 when the machine was switched off (EXIT, the end of the script or its quit),
1 when a script's expect-mode failed or its idle timed out, 2 for a bad option or script
line, 3 when the guest crashed the machine, 4 when a file it was to write (snap, text, dump,
--record, the default C:) could not be written, 128 + n when signal n stopped a headless run.
)";
}

std::string versionText() {
  return std::string("vornapc ") + VPC_VERSION + "\n";
}

}  // namespace host
