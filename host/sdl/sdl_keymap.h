#pragma once
// Host keys (SDL's physical key positions) as a PC keyboard sends them: a scan-code set 1
// make code and the cp866 character the BIOS stores beside it, for the US layout.
#include <SDL.h>

#include <cstdint>
#include <optional>

#include "host/keymap/key_characters.h"

namespace host::sdl {

struct PcKey {
  uint8_t make = 0;
  uint8_t character = 0;
  friend bool operator==(PcKey, PcKey) = default;
};

keymap::Modifiers modifiersOf(uint16_t sdlKeymod);
// Nothing for keys a PC keyboard of the time did not have (the Windows keys, media keys).
// The grey cursor block gives the keypad's codes without the E0h prefix, as the BIOS stores
// them (character 00h).
std::optional<PcKey> pcKeyFor(SDL_Scancode key, keymap::Modifiers mods);

}  // namespace host::sdl
