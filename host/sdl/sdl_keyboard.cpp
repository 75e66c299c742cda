/*
 * Turns each SDL key event into either scan codes for the guest or a WindowKey for the frontend to
 * act on. held_ and heldExtended_, indexed by make code, remember what the guest believes is down,
 * and swallowed_, indexed by SDL scancode, remembers presses kept from it. A release is judged by
 * these records and not by the modifiers of the moment, since Alt may be let go before Enter.
 */
#include "host/sdl/sdl_keyboard.h"

#include "host/sdl/sdl_keymap.h"

namespace host::sdl {
namespace {
namespace scan = machine::scan;

WindowKey windowKeyFor(const SDL_Keysym& key) {
  const bool alt = key.mod & KMOD_ALT;
  const bool ctrl = key.mod & KMOD_CTRL;
  if (alt && (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER)) {
    return WindowKey::kToggleFullscreen;
  }
  if (ctrl && key.scancode == SDL_SCANCODE_F5) return WindowKey::kScreenshot;
  if (ctrl && key.scancode == SDL_SCANCODE_F9) return WindowKey::kPowerOff;
  if (ctrl && key.scancode == SDL_SCANCODE_F12) return WindowKey::kReboot;
  return WindowKey::kNone;
}

// The prefix must go in first, as it qualifies the code that follows.
void sendCode(machine::Keyboard& keyboard, uint8_t code, bool extended) {
  if (extended) keyboard.queueScanCode(scan::kExtended);
  keyboard.queueScanCode(code);
}
}  // namespace

WindowKey SdlKeyboard::handle(const SDL_KeyboardEvent& event, machine::Keyboard& keyboard) {
  const SDL_Scancode code = event.keysym.scancode;
  if (code < 0 || code >= SDL_NUM_SCANCODES) return WindowKey::kNone;
  if (event.type == SDL_KEYDOWN) {
    const WindowKey windowKey = windowKeyFor(event.keysym);
    if (windowKey != WindowKey::kNone) {
      swallowed_[size_t(code)] = true;
      // Auto-repeat is swallowed too, so holding Alt+Enter toggles once instead of flickering
      // between modes.
      if (event.repeat) return WindowKey::kNone;
      if (windowKey == WindowKey::kReboot) {
        KeyStroke del{scan::kDelete};
        del.ctrl = del.alt = del.extended = true;
        queueKeyStroke(keyboard, del);
      }
      return windowKey;
    }
    const auto key = pcKeyFor(code);
    if (!key) return WindowKey::kNone;
    if (key->make == kPauseKey) {
      // Pause sends its whole sequence on the press and nothing on release.
      if (!event.repeat) {
        KeyStroke pause{kPauseKey};
        pause.ctrl = event.keysym.mod & KMOD_CTRL;
        queueKeyStroke(keyboard, pause);
      }
      return WindowKey::kNone;
    }
    sendCode(keyboard, key->make, key->extended);
    // Pause has been dealt with above, and the other make codes in the key table lie below 0x80,
    // so they fit the 128 entries.
    held_[key->make] = true;
    heldExtended_[key->make] = key->extended;
    return WindowKey::kNone;
  }
  if (event.type == SDL_KEYUP) {
    if (swallowed_[size_t(code)]) {
      swallowed_[size_t(code)] = false;
      return WindowKey::kNone;
    }
    const auto key = pcKeyFor(code);
    // A key whose press the guest never got, or that releaseAll has already let go, sends no break
    // code.
    if (!key || key->make == kPauseKey || !held_[key->make]) return WindowKey::kNone;
    sendCode(keyboard, uint8_t(key->make | scan::kBreak), key->extended);
    held_[key->make] = false;
  }
  return WindowKey::kNone;
}

void SdlKeyboard::releaseAll(machine::Keyboard& keyboard) {
  for (size_t make = 0; make < held_.size(); ++make) {
    if (!held_[make]) continue;
    sendCode(keyboard, uint8_t(make | scan::kBreak), heldExtended_[make]);
    held_[make] = false;
  }
  // The releases of swallowed keys may go to another window, so their marks must not linger.
  swallowed_.fill(false);
}

}  // namespace host::sdl
