// Host keys as the PC keyboard sends them: the window's SDL keys and the terminal's bytes,
// each as the scan codes they queue and the words the guest BIOS makes of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/keys.h"
#include "host/terminal/terminal_keys.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "tests/support/test_machine.h"
#if VPC_HAVE_SDL
#include "host/sdl/sdl_keyboard.h"
#include "host/sdl/sdl_keymap.h"
#endif

namespace {

// Reads the queue the way the guest would, latching a byte and then taking it from port 60h, until
// nothing is pending. It uses the queue up, so a test that calls it between steps sees only the
// codes queued since the last call.
std::vector<uint8_t> drain(machine::Keyboard& keyboard) {
  std::vector<uint8_t> out;
  while (keyboard.hasPending()) {
    keyboard.latchNext();
    out.push_back(keyboard.port60());
  }
  return out;
}

// The words the BIOS keyboard interrupt stores for these scan codes, read with INT 16h.
std::vector<uint16_t> biosWords(const std::vector<uint8_t>& codes) {
  // A new machine for each call: no Ctrl or Shift held in an earlier call carries over, so the
  // codes passed in must hold the modifier's own make code.
  machine::Machine m(test::virtualClock());
  m.powerOn();
  // The interrupts below push flags and a return address, so the guest needs a stack before any of
  // them runs.
  m.cpu().ss = 0x1000;
  m.cpu().sp = 0xFFFE;
  // With interrupts disabled the keyboard interrupt would not be taken, and the codes queued next
  // would never become words.
  m.sti();
  for (uint8_t c : codes) m.keyboard().queueScanCode(c);
  m.servicePoint();
  std::vector<uint16_t> words;
  for (;;) {
    machine::Regs r;
    // Function 11h only looks: it sets the zero flag when the buffer is empty and leaves a waiting
    // word in place. Function 10h then removes that word. Asking first matters because 10h waits
    // for a key when there is none.
    r.setAh(0x11);
    if (m.interrupt(0x16, r).zero()) return words;
    r.setAh(0x10);
    words.push_back(m.interrupt(0x16, r).ax);
  }
}

// Takes a name through the whole path: keyNamed finds the key, queueKeyStroke turns it into scan
// codes, and biosWords lets the guest BIOS translate them. Names of keys are accepted in either
// case ("Esc", "esc"), while single characters keep theirs: "y" gives 1579h and "Y" 1559h. "Alt++"
// checks that the plus sign works both as the separator and as the key.
TEST(Keys, NamesGiveTheirKeysAndTheBiosTheirWords) {
  const struct {
    const char* name;
    // Scan code in the high byte and character in the low one: 1579h is key 15h with 79h, 'y'.
    // Keys without a character have 00h there, as Up does with 4800h.
    uint16_t word;
  } cases[] = {
      {"Esc", 0x011B},       {"esc", 0x011B},        {"Enter", 0x1C0D},      {"Space", 0x3920},
      {"Up", 0x4800},        {"Down", 0x5000},       {"Left", 0x4B00},       {"Right", 0x4D00},
      {"Home", 0x4700},      {"PgDn", 0x5100},       {"Del", 0x5300},        {"Backspace", 0x0E08},
      {"Tab", 0x0F09},       {"F1", 0x3B00},         {"F10", 0x4400},        {"F12", 0x8600},
      {"y", 0x1579},         {"Y", 0x1559},          {"5", 0x0635},          {":", 0x273A},
      {"\\", 0x2B5C},        {"?", 0x353F},          {"~", 0x297E},          {"\"", 0x2822},
      {"Hash", 0x0423},      {"Ctrl+C", 0x2E03},     {"ctrl+alt+x", 0x2D00}, {"Alt+F4", 0x6B00},
      {"Shift+Tab", 0x0F00}, {"Ctrl+Break", 0x0000}, {"Break", 0x0000},      {"Alt++", 0x8300},
  };
  for (const auto& c : cases) {
    const auto key = host::keyNamed(c.name);
    ASSERT_TRUE(key) << c.name;
    machine::Keyboard keyboard;
    host::queueKeyStroke(keyboard, *key);
    // Comparing the whole list also catches extra words, such as one made by a release code.
    EXPECT_EQ(biosWords(drain(keyboard)), std::vector<uint16_t>{c.word}) << c.name;
  }
}

// The names lie just outside what is accepted: function keys beyond F1 to F12 or with a leading
// zero, two characters at once, bytes that are no printable ASCII, and a modifier that is unknown
// or has no valid key after it.
TEST(Keys, UnknownNamesAreRefused) {
  for (const char* name :
       {"F0", "F13", "F01", "Escape", "", "yy", "\x80", "\t", "Meta+x", "Ctrl+", "Ctrl+Nothing"}) {
    EXPECT_FALSE(host::keyNamed(name)) << name;
  }
}

// A break code is the make code with 80h added, so 1Eh is let go with 9Eh. For a grey key the E0h
// prefix comes again before the break code.
TEST(Keys, ShiftedCharacterIsWrappedInLeftShiftAndGreyKeysInE0) {
  machine::Keyboard keyboard;
  host::queueKeyStroke(keyboard, *host::keyNamed("A"));
  host::queueKeyStroke(keyboard, *host::keyNamed("Up"));
  EXPECT_EQ(drain(keyboard),
            (std::vector<uint8_t>{0x2A, 0x1E, 0x9E, 0xAA, 0xE0, 0x48, 0xE0, 0xC8}));
  // Pause has its make and break codes in one run of six bytes behind E1h prefixes.
  host::queueKeyStroke(keyboard, *host::keyNamed("Pause"));
  EXPECT_EQ(drain(keyboard), (std::vector<uint8_t>{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}));
}

#if VPC_HAVE_SDL
// Builds the event by hand, with no window or SDL event queue. `mod` is only the modifier state
// noted in the event; it does not press the modifier, so a test that wants the guest to see Ctrl
// down sends that key's own event too.
SDL_KeyboardEvent sdlKey(uint32_t type, SDL_Scancode code, uint16_t mod = KMOD_NONE,
                         bool repeat = false) {
  SDL_KeyboardEvent e{};
  e.type = type;
  e.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.repeat = repeat;
  e.keysym.scancode = code;
  e.keysym.mod = mod;
  return e;
}

// The keypad's 8 and the grey Up share code 48h and differ only in the E0h prefix, so a mapping
// that dropped the prefix would fail here. The same goes for the two Enter keys.
TEST(SdlKeymap, HostKeysGiveMakeAndBreakCodes) {
  struct Case {
    SDL_Scancode key;
    std::vector<uint8_t> codes;
  };
  const Case cases[] = {
      {SDL_SCANCODE_A, {0x1E, 0x9E}},
      {SDL_SCANCODE_Z, {0x2C, 0xAC}},
      {SDL_SCANCODE_0, {0x0B, 0x8B}},
      {SDL_SCANCODE_SEMICOLON, {0x27, 0xA7}},
      {SDL_SCANCODE_RETURN, {0x1C, 0x9C}},
      {SDL_SCANCODE_UP, {0xE0, 0x48, 0xE0, 0xC8}},
      {SDL_SCANCODE_DELETE, {0xE0, 0x53, 0xE0, 0xD3}},
      {SDL_SCANCODE_F11, {0x57, 0xD7}},
      {SDL_SCANCODE_RCTRL, {0xE0, 0x1D, 0xE0, 0x9D}},
      {SDL_SCANCODE_KP_8, {0x48, 0xC8}},
      {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C, 0xE0, 0x9C}},
      {SDL_SCANCODE_PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
  };
  for (const Case& c : cases) {
    machine::Keyboard keyboard;
    // New for each case, so that no key counted as held can affect the next one.
    host::sdl::SdlKeyboard input;
    input.handle(sdlKey(SDL_KEYDOWN, c.key), keyboard);
    input.handle(sdlKey(SDL_KEYUP, c.key), keyboard);
    EXPECT_EQ(drain(keyboard), c.codes) << SDL_GetScancodeName(c.key);
  }
  // Keys with no place on the PC keyboard map to nothing.
  EXPECT_FALSE(host::sdl::pcKeyFor(SDL_SCANCODE_LGUI));
  EXPECT_FALSE(host::sdl::pcKeyFor(SDL_SCANCODE_AUDIOPLAY));
}

TEST(SdlKeyboard, CtrlCAndCtrlPauseReachTheGuestAsCtrlCAndBreak) {
  machine::Keyboard keyboard;
  host::sdl::SdlKeyboard input;
  input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL), keyboard);
  input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_C, KMOD_LCTRL), keyboard);
  input.handle(sdlKey(SDL_KEYUP, SDL_SCANCODE_C, KMOD_LCTRL), keyboard);
  input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_PAUSE, KMOD_LCTRL), keyboard);
  input.handle(sdlKey(SDL_KEYUP, SDL_SCANCODE_PAUSE, KMOD_LCTRL), keyboard);
  input.handle(sdlKey(SDL_KEYUP, SDL_SCANCODE_LCTRL), keyboard);
  EXPECT_EQ(biosWords(drain(keyboard)), (std::vector<uint16_t>{0x0000}))
      << "Ctrl+Break empties the buffer (the ^C with it) and leaves 0000h";
  // Ctrl goes down again because the first part released it and biosWords starts a new machine. No
  // release follows: the make codes alone are enough for the BIOS to store ^C.
  input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL), keyboard);
  input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_C, KMOD_LCTRL), keyboard);
  EXPECT_EQ(biosWords(drain(keyboard)), (std::vector<uint16_t>{0x2E03}));
}

TEST(SdlKeyboard, RepeatsAreMakeCodesAndWindowKeysStayWithTheWindow) {
  machine::Keyboard keyboard;
  host::sdl::SdlKeyboard input;
  // One press and two repeats give the make code 20h three times, and the single release gives A0h
  // once.
  input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_D), keyboard);
  input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_D, KMOD_NONE, true), keyboard);
  input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_D, KMOD_NONE, true), keyboard);
  input.handle(sdlKey(SDL_KEYUP, SDL_SCANCODE_D), keyboard);
  EXPECT_EQ(drain(keyboard), (std::vector<uint8_t>{0x20, 0x20, 0x20, 0xA0}));

  // Alt+Enter: the guest sees Alt go down and up, never the Enter.
  input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_LALT), keyboard);
  EXPECT_EQ(input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT), keyboard),
            host::sdl::WindowKey::kToggleFullscreen);
  // The release returns kNone; toggling on it as well would undo the switch at once. It queues
  // nothing either, since the guest never got the matching make code.
  EXPECT_EQ(input.handle(sdlKey(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT), keyboard),
            host::sdl::WindowKey::kNone);
  input.handle(sdlKey(SDL_KEYUP, SDL_SCANCODE_LALT), keyboard);
  EXPECT_EQ(drain(keyboard), (std::vector<uint8_t>{0x38, 0xB8}));

  // Ctrl is present only in `mod` here, with no key event of its own, so the queue must stay empty
  // to the end of this group. The releases come without Ctrl, as when it is let go first, and must
  // still be kept from the guest.
  EXPECT_EQ(input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_F5, KMOD_LCTRL), keyboard),
            host::sdl::WindowKey::kScreenshot);
  input.handle(sdlKey(SDL_KEYUP, SDL_SCANCODE_F5), keyboard);
  EXPECT_EQ(input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_F9, KMOD_LCTRL), keyboard),
            host::sdl::WindowKey::kPowerOff);
  input.handle(sdlKey(SDL_KEYUP, SDL_SCANCODE_F9), keyboard);
  EXPECT_TRUE(drain(keyboard).empty());
  // Ctrl+F12 gives the guest Ctrl+Alt+Del, which the desktop would keep for itself.
  EXPECT_EQ(input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_F12, KMOD_LCTRL), keyboard),
            host::sdl::WindowKey::kReboot);
  // The key-down alone queues the complete stroke: Ctrl, Alt and Delete go down and come up in
  // reverse order, so nothing stays held in the guest.
  EXPECT_EQ(drain(keyboard),
            (std::vector<uint8_t>{0x1D, 0x38, 0xE0, 0x53, 0xE0, 0xD3, 0xB8, 0x9D}));

  // Focus lost with keys down: they are let go.
  input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT), keyboard);
  input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_UP, KMOD_LSHIFT), keyboard);
  // Discards the make codes, so that the next check sees only what releaseAll adds.
  drain(keyboard);
  input.releaseAll(keyboard);
  EXPECT_EQ(drain(keyboard), (std::vector<uint8_t>{0xAA, 0xE0, 0xC8}));
  // A release the guest never saw pressed is not passed on.
  input.handle(sdlKey(SDL_KEYUP, SDL_SCANCODE_UP), keyboard);
  // releaseAll has already sent Up's break code, so the host's late release must not send a second
  // one.
  EXPECT_TRUE(drain(keyboard).empty());
}
#endif

// Feeds the bytes as one read at time 0, then moves the clock to the timeout. Without that expire
// call a lone Esc would still be waiting for the rest of a sequence and give no key.
std::vector<uint8_t> decodeAndQueue(const std::string& bytes) {
  host::terminal::KeyDecoder decoder;
  decoder.feed(bytes, 0);
  decoder.expire(host::terminal::kEscapeTimeoutNanos);
  machine::Keyboard keyboard;
  for (const auto& key : decoder.keys()) host::terminal::queueTerminalKey(keyboard, key);
  return drain(keyboard);
}

// Esc before a letter means Alt, yet before Enter or Backspace it stays a key of its own. In
// "1;5C" the 5 is 1 plus 4 for Ctrl, and in "1;2A" the 2 is 1 plus 1 for Shift. Characters with no
// PC key arrive as a cp866 code with scan code 00h, as Alt and keypad digits give.
TEST(TerminalKeys, BytesAndSequencesGiveTheKeysOfAPc) {
  struct Case {
    const char* name;
    std::string bytes;
    // Empty when the input must give no key: an unknown sequence is dropped whole, without its
    // tail turning up as typed characters.
    std::vector<uint16_t> words;
  };
  const Case cases[] = {
      {"letter", "y", {0x1579}},
      {"capital", "Y", {0x1559}},
      {"digit", "5", {0x0635}},
      {"colon", ":", {0x273A}},
      {"backslash", "\\", {0x2B5C}},
      {"enter", "\r", {0x1C0D}},
      {"tab", "\t", {0x0F09}},
      {"backspace", "\x7F", {0x0E08}},
      {"ctrl-h", "\x08", {0x0E08}},
      {"ctrl-c reaches the guest", "\x03", {0x2E03}},
      {"esc alone", "\x1b", {0x011B}},
      {"esc esc", "\x1b\x1b", {0x011B, 0x011B}},
      {"esc right before enter", "\x1b\r", {0x011B, 0x1C0D}},
      {"esc right before backspace", "\x1b\x7F", {0x011B, 0x0E08}},
      {"up", "\x1b[A", {0x4800}},
      {"down (application mode)", "\x1bOB", {0x5000}},
      {"right", "\x1b[C", {0x4D00}},
      {"left", "\x1b[D", {0x4B00}},
      {"home", "\x1b[1~", {0x4700}},
      {"delete", "\x1b[3~", {0x5300}},
      {"page down", "\x1b[6~", {0x5100}},
      {"f1", "\x1bOP", {0x3B00}},
      {"f4", "\x1bOS", {0x3E00}},
      {"f1 (linux console)", "\x1b[[A", {0x3B00}},
      {"f5", "\x1b[15~", {0x3F00}},
      {"f6", "\x1b[17~", {0x4000}},
      {"f10", "\x1b[21~", {0x4400}},
      {"shift f1", "\x1b[1;2P", {0x5400}},
      {"shift up", "\x1b[1;2A", {0x4800}},
      {"ctrl right", "\x1b[1;5C", {0x7400}},
      {"alt x", "\x1bx", {0x2D00}},
      {"shift tab", "\x1b[Z", {0x0F00}},
      {"cyrillic", "\xd0\xb4", {0x00A4}},          // д, cp866 A4h
      {"capital cyrillic", "\xd0\x96", {0x0086}},  // Ж, cp866 86h
      {"box drawing", "\xe2\x95\x94", {0x00C9}},   // ╔
      {"unknown sequence", "\x1b[99~", {}},
      {"no key gives it", "\xe2\x82\xac", {}},  // the euro sign
      {"two keys", "ab", {0x1E61, 0x3062}},
  };
  for (const Case& c : cases) EXPECT_EQ(biosWords(decodeAndQueue(c.bytes)), c.words) << c.name;
}

// The decoder has no clock of its own: the caller passes the time in nanoseconds to feed and
// expire, and learns from expiryDue when to call expire.
TEST(TerminalKeys, EscWaitsForTheRestOfASequenceOnlyShortly) {
  host::terminal::KeyDecoder decoder;
  decoder.feed("\x1b", 1000);
  EXPECT_TRUE(decoder.keys().empty());
  EXPECT_EQ(decoder.expiryDue(), 1000 + host::terminal::kEscapeTimeoutNanos);
  // One nanosecond before the deadline the Esc is still held back; the later call at exactly the
  // deadline lets it go.
  decoder.expire(1000 + host::terminal::kEscapeTimeoutNanos - 1);
  EXPECT_TRUE(decoder.keys().empty());
  // The rest of the sequence arrives in a second read.
  decoder.feed("[", 2000);
  decoder.feed("B", 3000);
  ASSERT_EQ(decoder.keys().size(), 1u);
  // 50h is Down, so the three bytes became one key and no separate Esc came out.
  EXPECT_EQ(decoder.keys().front().make, 0x50);
  // Keys stay in the list until the caller clears it; left there, this one would be counted again
  // below.
  decoder.keys().clear();
  // -1 means that nothing is waiting, so there is no deadline to wake up for.
  EXPECT_EQ(decoder.expiryDue(), -1);
  // Nothing follows: it was Esc.
  decoder.feed("\x1b", 5000);
  decoder.expire(5000 + host::terminal::kEscapeTimeoutNanos);
  ASSERT_EQ(decoder.keys().size(), 1u);
  EXPECT_EQ(decoder.keys().front().make, 0x01);
  // A UTF-8 character cut between reads waits for its end.
  decoder.keys().clear();
  decoder.feed("\xd0", 6000);
  EXPECT_TRUE(decoder.keys().empty());
  // The second byte completes the character, which gives the same A4h as when both bytes come in
  // one read.
  decoder.feed("\xb4", 6001);
  ASSERT_EQ(decoder.keys().size(), 1u);
  EXPECT_EQ(decoder.keys().front().altCode, 0xA4);
}

}  // namespace
