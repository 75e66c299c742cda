#pragma once
// vornapc in an SDL2 window: the display at the 70 Hz retrace (as many of its frames as the
// display's refresh shows), keys as a PC keyboard sends
// them, Alt+Enter for full screen, Ctrl+F5 for a PNG screenshot; closing the window switches
// the machine off.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "host/frontend.h"
#include "host/render/display_changes.h"
#include "host/render/frame_pacing.h"
#include "host/sdl/event_wait.h"
#include "host/sdl/sdl_keyboard.h"
#include "host/sdl/sdl_window.h"

namespace host::sdl {

class SdlFrontend : public Frontend {
 public:
  // Screenshots go to `screenshotDirectory`. Throws std::runtime_error without a display.
  SdlFrontend(WindowOptions options, std::filesystem::path screenshotDirectory);

  void present(machine::Machine& m) override;
  void pollInput(machine::Machine& m) override;
  void sleepUntil(machine::Machine& m, uint64_t until) override;

 private:
  void showAt(machine::Machine& m, uint64_t at);
  // Returns whether the event brought a key for the guest.
  bool handle(const SDL_Event& event, machine::Machine& m);
  void takeScreenshot(machine::Machine& m);

  SdlWindow window_;
  EventWaiter waiter_;
  SdlKeyboard keyboard_;
  render::DisplayTracker tracker_;
  render::FramePacing pacing_;
  std::filesystem::path screenshotDirectory_;
};

// Whether a window can be shown here: a display server is named in the environment.
bool displayAvailable();

}  // namespace host::sdl
