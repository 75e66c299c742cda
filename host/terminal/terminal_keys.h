#pragma once
// Bytes from a terminal in raw mode as PC keys: characters by the US layout (others, such as
// Cyrillic letters, as Alt + their cp866 code on the keypad), control codes as Ctrl with a
// letter, and the escape sequences of xterm-like terminals and the Linux console as the
// cursor block and the F-keys. A lone Esc is only known as such when nothing follows it for a
// moment.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "host/keys.h"
#include "machine/keyboard.h"

namespace host::terminal {

using TerminalKey = KeyStroke;

// How long to wait after an Esc byte for the rest of a sequence before taking it as the key.
constexpr int64_t kEscapeTimeoutNanos = 40'000'000;

class KeyDecoder {
 public:
  // Takes bytes read at host time `nowNanos`.
  void feed(std::string_view bytes, int64_t nowNanos);
  // Ends a sequence that has waited long enough (the lone Esc).
  void expire(int64_t nowNanos);
  // When expire() must be called, or -1 when nothing waits.
  int64_t expiryDue() const { return pending_.empty() ? -1 : pendingSince_ + kEscapeTimeoutNanos; }
  std::deque<TerminalKey>& keys() { return keys_; }

 private:
  void decode(bool timedOut);
  // Returns the bytes used by a complete item at the start of `pending_`, 0 if incomplete.
  size_t decodeOne(bool timedOut);
  size_t decodeEscape(bool timedOut);
  size_t decodeUtf8();

  std::string pending_;
  int64_t pendingSince_ = 0;
  std::deque<TerminalKey> keys_;
};

// The keys the terminal front-end keeps for itself: Ctrl+F9 or Ctrl+] switches the machine off
// (Ctrl+] as telnet leaves a session, for terminals without Ctrl+F-keys), Ctrl+F12 gives the
// guest Ctrl+Alt+Del, which no terminal passes on, Ctrl+F11 zooms into the graphics screen.
enum class HostKey { kNone, kPowerOff, kCtrlAltDel, kZoom };
HostKey hostKeyFor(const TerminalKey& key);

// Presses and releases the key, with Ctrl, Alt and Shift held around it as needed.
void queueTerminalKey(machine::Keyboard& keyboard, const TerminalKey& key);

}  // namespace host::terminal
