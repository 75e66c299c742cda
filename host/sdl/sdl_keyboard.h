#pragma once
// SDL key events into the machine's keyboard controller: make codes on press and on every
// typematic repeat, break codes on release, and the window's own keys kept from the guest.
#include <SDL.h>

#include <array>
#include <cstdint>

#include "machine/keyboard.h"

namespace host::sdl {

enum class WindowKey { kNone, kToggleFullscreen, kScreenshot };

class SdlKeyboard {
 public:
  // Alt+Enter and Ctrl+F5 are the window's; their Enter and F5 never reach the guest.
  WindowKey handle(const SDL_KeyboardEvent& event, machine::Keyboard& keyboard);
  // Focus went elsewhere: release every key the guest still holds, as if let go.
  void releaseAll(machine::Keyboard& keyboard);

 private:
  std::array<bool, 128> held_{};
  std::array<bool, SDL_NUM_SCANCODES> swallowed_{};
};

}  // namespace host::sdl
