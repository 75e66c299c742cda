#pragma once
// SDL key events into the machine's keyboard controller: make codes on press and on every
// typematic repeat, break codes on release, and the window's own keys kept from the guest.
#include <SDL.h>

#include <array>
#include <cstdint>

#include "machine/keyboard.h"

namespace host::sdl {

enum class WindowKey { kNone, kToggleFullscreen, kScreenshot, kPowerOff, kReboot };

class SdlKeyboard {
 public:
  // Alt+Enter, Ctrl+F5, Ctrl+F9 and Ctrl+F12 are the window's; their Enter and F-key never
  // reach the guest. Ctrl+F12 sends the guest Ctrl+Alt+Del, which the desktop would eat.
  WindowKey handle(const SDL_KeyboardEvent& event, machine::Keyboard& keyboard);
  // Focus went elsewhere: release every key the guest still holds, as if let go.
  void releaseAll(machine::Keyboard& keyboard);

 private:
  std::array<bool, 128> held_{};
  std::array<bool, 128> heldExtended_{};
  std::array<bool, SDL_NUM_SCANCODES> swallowed_{};
};

}  // namespace host::sdl
