#include "host/sdl/sdl_keyboard.h"

#include "host/sdl/sdl_keymap.h"

namespace host::sdl {
namespace {
WindowKey windowKeyFor(const SDL_Keysym& key) {
  const bool alt = key.mod & KMOD_ALT;
  const bool ctrl = key.mod & KMOD_CTRL;
  if (alt && (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER)) {
    return WindowKey::kToggleFullscreen;
  }
  if (ctrl && key.scancode == SDL_SCANCODE_F5) return WindowKey::kScreenshot;
  return WindowKey::kNone;
}
}  // namespace

WindowKey SdlKeyboard::handle(const SDL_KeyboardEvent& event, machine::Keyboard& keyboard) {
  const SDL_Scancode code = event.keysym.scancode;
  if (code < 0 || code >= SDL_NUM_SCANCODES) return WindowKey::kNone;
  if (event.type == SDL_KEYDOWN) {
    const WindowKey windowKey = windowKeyFor(event.keysym);
    if (windowKey != WindowKey::kNone) {
      swallowed_[size_t(code)] = true;
      return event.repeat ? WindowKey::kNone : windowKey;
    }
    const auto key = pcKeyFor(code, modifiersOf(event.keysym.mod));
    if (!key) return WindowKey::kNone;
    keyboard.queueScanCode(key->make, key->character);
    held_[key->make] = true;
    return WindowKey::kNone;
  }
  if (event.type == SDL_KEYUP) {
    if (swallowed_[size_t(code)]) {
      swallowed_[size_t(code)] = false;
      return WindowKey::kNone;
    }
    const auto key = pcKeyFor(code, {});
    if (!key || !held_[key->make]) return WindowKey::kNone;  // pressed before we had focus
    keyboard.queueScanCode(uint8_t(key->make | machine::scan::kBreak));
    held_[key->make] = false;
  }
  return WindowKey::kNone;
}

void SdlKeyboard::releaseAll(machine::Keyboard& keyboard) {
  for (size_t make = 0; make < held_.size(); ++make) {
    if (!held_[make]) continue;
    keyboard.queueScanCode(uint8_t(make | machine::scan::kBreak));
    held_[make] = false;
  }
  swallowed_.fill(false);
}

}  // namespace host::sdl
