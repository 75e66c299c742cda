#pragma once
// The terminal while vornapc runs in it: raw keys without echo, the alternate screen, no
// cursor of its own. All of it is put back when this object goes, when a stop signal ends the
// run (host/stop_signals.h), when it stops for a suspend, and on a crash signal.
// What is written to standard error meanwhile is shown on the normal screen afterwards.
#include <csignal>
#include <optional>
#include <string_view>

#include "host/stop_signals.h"
#include "host/terminal/picture_cells.h"

namespace host::terminal {

// What signals told since the last look.
struct TerminalEvents {
  bool stop = false;       // a stop signal, or the terminal went away
  int signal = 0;          // the signal that asked to stop, 0 when the terminal went away
  bool resized = false;    // SIGWINCH
  bool continued = false;  // back from a suspend: the terminal must be set up again
};

class TerminalMode {
 public:
  // Whether standard input and output both are terminals.
  static bool available();
  // Throws std::runtime_error when the terminal cannot be set up (or one already is).
  TerminalMode();
  ~TerminalMode();
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  TerminalSize size() const;
  // A cell's size in pixels as the terminal reports it, if it does.
  std::optional<TerminalSize> cellPixels() const;
  // Becomes readable when a signal arrived; pollers wait on it beside standard input.
  int wakeDescriptor() const;
  TerminalEvents takeEvents();
  // Sets raw mode and the alternate screen up again (after a suspend).
  void enter();
  // Sends all of `bytes`; a terminal that is gone counts as a stop.
  void write(std::string_view bytes);

 private:
  std::optional<StopSignals> stopSignals_;  // its handlers go after the terminal is put back
};

}  // namespace host::terminal
