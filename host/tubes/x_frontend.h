#pragma once
// The tubes in an X window as XScreenSaver's display modes draw: into a window someone else
// made (-window-id, XSCREENSAVER_WINDOW), the root window, or a window of our own. The
// picture fills the window at 4:3 on black bars and follows its size; nothing is grabbed and
// only structure and exposure events are asked for, so a foreign window's owner keeps its
// keyboard and mouse. SIGTERM, SIGINT and SIGHUP end the run between two frames.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/frontend.h"

namespace host::tubes {

struct XPlace {
  enum class Kind { kWindowId, kRoot, kOwnWindow } kind = Kind::kOwnWindow;
  unsigned long windowId = 0;
  std::optional<std::string> display;  // else $DISPLAY
};

struct XOptions {
  // From this machine time on the picture stays as it is and the run only waits for its end.
  std::optional<uint64_t> holdAt;
  // The frame rate in the picture's lower left corner, renewed once a second, as
  // XScreenSaver's display modes show it.
  bool showFps = false;
};

class XFrontend : public Frontend {
 public:
  // Throws std::runtime_error when the display or the window cannot be used.
  XFrontend(const XPlace& place, XOptions options);
  ~XFrontend() override;

  void present(machine::Machine& m) override;
  void pollInput(machine::Machine& m) override;
  void sleepUntil(machine::Machine& m, uint64_t until) override;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace host::tubes
