#pragma once
// Host keys (SDL's physical key positions) as a PC keyboard's make codes, with the E0h prefix
// of the grey keys. The guest's BIOS makes characters of them.
#include <SDL.h>

#include <cstdint>
#include <optional>

#include "host/keys.h"

namespace host::sdl {

// Nothing for keys a PC keyboard of the time did not have (the Windows keys, media keys).
// Only make and extended are set; Pause is host::kPauseKey.
std::optional<KeyStroke> pcKeyFor(SDL_Scancode key);

}  // namespace host::sdl
