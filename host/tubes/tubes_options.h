#pragma once
// The vornatubes command line: where to draw, and the animation's six parameter characters
// (speed, size range, diameters, number, background, clear screen) in the display-mode style
// of single-dash options.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host::tubes {

enum class Target {
  kAuto,      // the window XSCREENSAVER_WINDOW names, else a window of our own, else the terminal
  kWindowId,  // -window-id ID
  kRoot,      // -root: the root window, or the virtual root XSCREENSAVER_WINDOW names
  kWindow,    // -window: a window of our own
  kTerminal,  // --terminal
};

struct TubesOptions {
  Target target = Target::kAuto;
  unsigned long windowId = 0;          // with kWindowId
  std::optional<std::string> display;  // -display NAME, else $DISPLAY
  // Positions 2 to 7 of the parameter string: speed 6 and every other choice left open, as the
  // setup's "Load defaults" writes them.
  std::array<char, 6> parameters{'6', ' ', ' ', ' ', ' ', ' '};
  bool sizeRandom = false;             // -size random: one size, drawn from the seed at start
  std::optional<uint32_t> seed;        // boot tick count of the machine; unset: the host's time
  std::optional<double> stillSeconds;  // virtual clock to this moment, then keep that picture
  bool fps = false;
  bool help = false;
  bool version = false;
};

// A command line vornatubes cannot run with; the message is for the user (exit status 2).
struct TubesOptionError {
  std::string message;
};

// `args` are the arguments after the program name. Throws TubesOptionError.
TubesOptions parseTubesOptions(const std::vector<std::string>& args);
// A window id as XScreenSaver passes it: decimal or 0x hex, never 0.
std::optional<unsigned long> parseWindowId(const std::string& text);
// Where the options send the picture, given XSCREENSAVER_WINDOW (nullptr when unset) and
// whether a display is named: kWindowId (with `windowId` filled), kRoot (the real root),
// kWindow or kTerminal. -window-id wins; -root draws into the virtual root the environment
// names, as display modes started by XScreenSaver must; without a choice the environment's
// window comes first, then a window of our own where there is a display, then the terminal.
// Throws TubesOptionError for an XSCREENSAVER_WINDOW that is no window id.
Target resolveTarget(const TubesOptions& o, const char* screensaverWindow, bool displayNamed,
                     unsigned long& windowId);

std::string tubesHelpText();
std::string tubesVersionText();

}  // namespace host::tubes
