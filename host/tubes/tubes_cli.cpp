/*
 * Turns a parsed command line into a running show and the show's outcome into an exit status. The
 * options are parsed first, then the target is resolved, the front-end made, the machine built and
 * a session run over both. The front-end comes before the machine, so a display that cannot be
 * opened costs no private drive and no boot. Option errors and run-time failures travel as
 * separate exception types up to the entry point, which prints them and picks the status.
 */
#include "host/tubes/tubes_cli.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>

#include "host/session.h"
#include "host/terminal/terminal_frontend.h"
#include "host/terminal/terminal_mode.h"
#include "host/tubes/fast_start.h"
#include "host/tubes/first_key_ends.h"
#include "host/tubes/tubes_machine.h"
#include "host/tubes/tubes_options.h"
#include "host/tubes/x_frontend.h"

namespace host::tubes {
namespace {
constexpr int kExitOk = 0;
constexpr int kExitCannotDraw = 1;
constexpr int kExitUsage = 2;

// Throws TubesOptionError for options that cannot go together and std::runtime_error when the
// place cannot be drawn in; the caller considers the terminal instead only for the second.
std::unique_ptr<Frontend> makeFrontend(const TubesOptions& o, Target target,
                                       unsigned long windowId) {
  if (target == Target::kTerminal) {
    if (o.stillSeconds) throw TubesOptionError{"-still draws into an X window, not a terminal"};
    if (!terminal::TerminalMode::available()) {
      throw std::runtime_error(
          o.target == Target::kTerminal
              ? "--terminal: standard input and output are no terminal"
              : "no X display is named (DISPLAY) and standard input and output are no "
                "terminal; give -display, -window-id or -root, or run it in a terminal");
    }
    terminal::TerminalOptions shown;
    shown.aspect43 = true;  // the shape a VGA monitor gives the picture
    // Any key ends a saver: vornapc's keys and the lines about them mean nothing here.
    shown.keyHint = false;
    shown.sizeHint = false;
    shown.zoomKey = false;
    return std::make_unique<FirstKeyEnds>(std::make_unique<terminal::TerminalFrontend>(shown));
  }
  XPlace place;
  place.kind = target == Target::kWindowId ? XPlace::Kind::kWindowId
               : target == Target::kRoot   ? XPlace::Kind::kRoot
                                           : XPlace::Kind::kOwnWindow;
  place.windowId = windowId;
  place.display = o.display;
  XOptions x;
  // Machine time is counted in PIT ticks: -still 2.5 holds at 2.5 * kPitHz.
  if (o.stillSeconds) x.holdAt = uint64_t(*o.stillSeconds * double(machine::kPitHz));
  x.showFps = o.fps;
  return std::make_unique<XFrontend>(place, x);
}

int run(const TubesOptions& o, std::ostream& err) {
  unsigned long windowId = 0;
  const char* display = std::getenv("DISPLAY");
  const Target target =
      resolveTarget(o, std::getenv("XSCREENSAVER_WINDOW"),
                    o.display.has_value() || (display != nullptr && display[0] != '\0'), windowId);
  TubesSetup setup;
  setup.parameters = o.parameters;
  // Index 1 is the size character; the parser left a blank there, which by itself would mean
  // middle.
  if (o.sizeRandom) setup.parameters[1] = randomSizeCharacter(o.seed);
  setup.seed = o.seed;
  setup.clock = o.stillSeconds ? machine::ClockKind::kVirtual : machine::ClockKind::kReal;
  std::unique_ptr<Frontend> frontend;
  try {
    frontend = makeFrontend(o, target, windowId);
  } catch (const std::runtime_error& e) {
    // Nothing asked for a window: the terminal it was started from will do.
    const bool chosenByUs = o.target == Target::kAuto && target == Target::kWindow;
    // A target chosen by an option or by XSCREENSAVER_WINDOW is not swapped for the terminal.
    // -still is kept out too, since makeFrontend refuses it there.
    if (!chosenByUs || o.stillSeconds || !terminal::TerminalMode::available()) {
      err << "vornatubes: " << e.what() << "\n";
      return kExitCannotDraw;
    }
    err << "vornatubes: " << e.what() << "; showing the tubes in this terminal instead\n";
    frontend = makeFrontend(o, Target::kTerminal, 0);
  }
  TubesMachine tubes(setup);
  HostClockFromFirstPicture shown(std::move(frontend));
  Session session(shown, true, std::nullopt, err);
  const int status = session.run(tubes.pc());
  // Any other session status becomes 1, so 2 stays reserved for a bad option.
  return status == kExitOk ? kExitOk : kExitCannotDraw;
}
}  // namespace

int tubesMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    const TubesOptions options = parseTubesOptions(args);
    if (options.help) {
      out << tubesHelpText();
      return kExitOk;
    }
    if (options.version) {
      out << tubesVersionText();
      return kExitOk;
    }
    return run(options, err);
  } catch (const TubesOptionError& e) {
    // TubesOptionError does not derive from std::exception, so the handler below would miss it.
    err << "vornatubes: " << e.message << "\n";
    return kExitUsage;
  } catch (const std::exception& e) {
    err << "vornatubes: " << e.what() << "\n";
    return kExitCannotDraw;
  }
}

int tubesMain(const std::vector<std::string>& args) {
  return tubesMain(args, std::cout, std::cerr);
}

}  // namespace host::tubes
