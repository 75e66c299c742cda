// Host keys as the PC keyboard sends them: the window's SDL keys and the terminal's bytes,
// each as a table of make and break codes with the character the BIOS stores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/keymap/key_characters.h"
#include "host/terminal/terminal_keys.h"
#include "machine/keyboard.h"
#if VPC_HAVE_SDL
#include "host/sdl/sdl_keyboard.h"
#include "host/sdl/sdl_keymap.h"
#endif

namespace {
using host::keymap::Modifiers;

// One code as the guest reads it: the byte at port 60 and the character latched with it. A break
// code is the make code with bit 7 set, and its character is 0 in the tables below. The defaulted
// comparison lets whole vectors go into EXPECT_EQ.
struct Code {
  uint8_t code;
  uint8_t character;
  friend bool operator==(Code, Code) = default;
};

// Used by gtest when a comparison fails. The casts to int matter: a uint8_t would be written as a
// raw character, not as a number. The code 0x1E with 'a' prints as {1e,61}.
std::ostream& operator<<(std::ostream& out, Code c) {
  return out << std::hex << "{" << int(c.code) << "," << int(c.character) << "}";
}

// Reads codes until none are pending. latchNext has to run before the two reads, as it brings the
// next code to port 60. The keyboard is left empty, so a second drain shows only what was queued
// after the first.
std::vector<Code> drain(machine::Keyboard& keyboard) {
  std::vector<Code> out;
  while (keyboard.hasPending()) {
    keyboard.latchNext();
    out.push_back({keyboard.port60(), keyboard.latchedCharacter()});
  }
  return out;
}

TEST(KeyCharacters, MainBlockUnderShiftCtrlAltAndCapsLock) {
  struct Case {
    uint8_t make;
    Modifiers mods;
    uint8_t character;
  };
  // The fields are set by position: Shift, Ctrl, Alt, Caps Lock, then Num Lock (used in the keypad
  // test). All take bools, so reordering them in Modifiers would still compile but change what
  // these cases mean.
  const Modifiers none, shift{true}, ctrl{false, true}, alt{false, false, true};
  const Modifiers caps{false, false, false, true}, capsShift{true, false, false, true};
  // Caps Lock works on letters only and Shift undoes it: 0x1E gives 'a', 'A', 'A' and 'a' in the
  // first row, while 0x02 stays '1' under Caps Lock. Ctrl turns C into 0x03. A 0 means the key has
  // no character, as with Alt+Q, F1 or the up arrow.
  const Case cases[] = {
      {0x1E, none, 'a'},  {0x1E, shift, 'A'}, {0x1E, caps, 'A'},   {0x1E, capsShift, 'a'},
      {0x02, none, '1'},  {0x02, shift, '!'}, {0x02, caps, '1'},   {0x27, shift, ':'},
      {0x28, shift, '"'}, {0x29, none, '`'},  {0x2B, none, '\\'},  {0x35, shift, '?'},
      {0x1C, none, 0x0D}, {0x1C, ctrl, 0x0A}, {0x01, none, 0x1B},  {0x0E, none, 0x08},
      {0x0E, ctrl, 0x7F}, {0x0F, none, 0x09}, {0x0F, shift, 0x00}, {0x39, shift, ' '},
      {0x2E, ctrl, 0x03}, {0x1A, ctrl, 0x1B}, {0x07, ctrl, 0x1E},  {0x02, ctrl, 0x00},
      {0x15, alt, 0x00},  {0x3B, none, 0x00}, {0x48, none, 0x00},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::keymap::mainKeyCharacter(c.make, c.mods), c.character)
        << std::hex << "make " << int(c.make);
  }
}

// Shift reverses Num Lock on the digit keys: 0x48 is '8' with Num Lock alone and 0, an arrow, with
// both. The plus, star and Enter keys give their characters without Num Lock.
TEST(KeyCharacters, KeypadDigitsFollowNumLockAndShift) {
  const Modifiers none, num{false, false, false, false, true},
      numShift{true, false, false, false, true};
  EXPECT_EQ(host::keymap::keypadCharacter(0x48, none), 0);  // the up arrow
  EXPECT_EQ(host::keymap::keypadCharacter(0x48, num), '8');
  EXPECT_EQ(host::keymap::keypadCharacter(0x48, numShift), 0);
  EXPECT_EQ(host::keymap::keypadCharacter(0x53, num), '.');
  EXPECT_EQ(host::keymap::keypadCharacter(0x52, num), '0');
  EXPECT_EQ(host::keymap::keypadCharacter(0x4E, none), '+');
  EXPECT_EQ(host::keymap::keypadCharacter(0x37, none), '*');
  EXPECT_EQ(host::keymap::keypadCharacter(0x1C, none), 0x0D);
}

#if VPC_HAVE_SDL
// The event starts zeroed, and state is derived from type so that the two cannot disagree. The
// modifiers travel in the event itself, so a case can be shifted without a Shift key event before
// it.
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

TEST(SdlKeymap, HostKeysGiveMakeBreakAndCharacter) {
  struct Case {
    SDL_Scancode key;
    uint16_t mod;
    uint8_t make;
    uint8_t character;
  };
  const Case cases[] = {
      {SDL_SCANCODE_A, KMOD_NONE, 0x1E, 'a'},
      {SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E, 'A'},
      {SDL_SCANCODE_Z, KMOD_CAPS, 0x2C, 'Z'},
      {SDL_SCANCODE_Y, KMOD_NONE, 0x15, 'y'},
      {SDL_SCANCODE_N, KMOD_RSHIFT, 0x31, 'N'},
      {SDL_SCANCODE_1, KMOD_NONE, 0x02, '1'},
      {SDL_SCANCODE_0, KMOD_NONE, 0x0B, '0'},
      {SDL_SCANCODE_9, KMOD_SHIFT, 0x0A, '('},
      {SDL_SCANCODE_SEMICOLON, KMOD_LSHIFT, 0x27, ':'},
      {SDL_SCANCODE_BACKSLASH, KMOD_NONE, 0x2B, '\\'},
      {SDL_SCANCODE_SLASH, KMOD_NONE, 0x35, '/'},
      {SDL_SCANCODE_RETURN, KMOD_NONE, 0x1C, 0x0D},
      {SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x01, 0x1B},
      {SDL_SCANCODE_BACKSPACE, KMOD_NONE, 0x0E, 0x08},
      {SDL_SCANCODE_TAB, KMOD_NONE, 0x0F, 0x09},
      {SDL_SCANCODE_SPACE, KMOD_NONE, 0x39, ' '},
      {SDL_SCANCODE_UP, KMOD_NONE, 0x48, 0},
      {SDL_SCANCODE_DOWN, KMOD_NUM, 0x50, 0},  // the grey arrows ignore Num Lock
      {SDL_SCANCODE_LEFT, KMOD_NONE, 0x4B, 0},
      {SDL_SCANCODE_RIGHT, KMOD_NONE, 0x4D, 0},
      {SDL_SCANCODE_F1, KMOD_NONE, 0x3B, 0},
      {SDL_SCANCODE_F10, KMOD_NONE, 0x44, 0},
      {SDL_SCANCODE_F11, KMOD_NONE, 0x57, 0},
      {SDL_SCANCODE_LSHIFT, KMOD_NONE, 0x2A, 0},
      {SDL_SCANCODE_RSHIFT, KMOD_NONE, 0x36, 0},
      {SDL_SCANCODE_LCTRL, KMOD_NONE, 0x1D, 0},
      {SDL_SCANCODE_LALT, KMOD_NONE, 0x38, 0},
      {SDL_SCANCODE_C, KMOD_LCTRL, 0x2E, 0x03},
      {SDL_SCANCODE_X, KMOD_LALT, 0x2D, 0},
      {SDL_SCANCODE_KP_8, KMOD_NUM, 0x48, '8'},
      {SDL_SCANCODE_KP_8, KMOD_NONE, 0x48, 0},
      {SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0x1C, 0x0D},
  };
  for (const Case& c : cases) {
    // Both objects are new for each case, so no held key or unread code carries over from the one
    // before.
    machine::Keyboard keyboard;
    host::sdl::SdlKeyboard input;
    input.handle(sdlKey(SDL_KEYDOWN, c.key, c.mod), keyboard);
    input.handle(sdlKey(SDL_KEYUP, c.key, c.mod), keyboard);
    // The release is the make code with bit 7 set and no character: 0x1E is followed by 0x9E. The
    // cast is needed because the OR gives an int, which braces refuse to narrow.
    const std::vector<Code> expected = {{c.make, c.character}, {uint8_t(c.make | 0x80), 0}};
    EXPECT_EQ(drain(keyboard), expected) << SDL_GetScancodeName(c.key);
  }
  // Keys with no PC counterpart give an empty result instead of a made-up code.
  EXPECT_FALSE(host::sdl::pcKeyFor(SDL_SCANCODE_LGUI, {}));
  EXPECT_FALSE(host::sdl::pcKeyFor(SDL_SCANCODE_AUDIOPLAY, {}));
}

// One SdlKeyboard serves the whole test and remembers which keys the guest saw go down, so the
// order of the steps matters. Holding D gives a make code with its character for the press and for
// each repeat, then a single break: 0x20 three times, 0xA0 once.
TEST(SdlKeyboard, RepeatsAreMakeCodesAndWindowKeysStayWithTheWindow) {
  machine::Keyboard keyboard;
  host::sdl::SdlKeyboard input;
  input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_D), keyboard);
  input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_D, KMOD_NONE, true), keyboard);
  input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_D, KMOD_NONE, true), keyboard);
  input.handle(sdlKey(SDL_KEYUP, SDL_SCANCODE_D), keyboard);
  EXPECT_EQ(drain(keyboard), (std::vector<Code>{{0x20, 'd'}, {0x20, 'd'}, {0x20, 'd'}, {0xA0, 0}}));

  // Alt+Enter: the guest sees Alt go down and up, never the Enter.
  input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_LALT), keyboard);
  EXPECT_EQ(input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT), keyboard),
            host::sdl::WindowKey::kToggleFullscreen);
  // The guest never got the make code of this Enter, so its release must be kept back too;
  // otherwise 0x9C would appear between 0x38 and 0xB8 in the drain below.
  EXPECT_EQ(input.handle(sdlKey(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT), keyboard),
            host::sdl::WindowKey::kNone);
  input.handle(sdlKey(SDL_KEYUP, SDL_SCANCODE_LALT), keyboard);
  EXPECT_EQ(drain(keyboard), (std::vector<Code>{{0x38, 0}, {0xB8, 0}}));

  // Ctrl is known here only from the event's modifiers, as no Ctrl key was pressed. The release of
  // F5 comes without Ctrl and must still be withheld from the guest.
  EXPECT_EQ(input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_F5, KMOD_LCTRL), keyboard),
            host::sdl::WindowKey::kScreenshot);
  input.handle(sdlKey(SDL_KEYUP, SDL_SCANCODE_F5), keyboard);
  EXPECT_TRUE(drain(keyboard).empty());

  // Focus lost with keys down: they are let go.
  input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT), keyboard);
  input.handle(sdlKey(SDL_KEYDOWN, SDL_SCANCODE_UP, KMOD_LSHIFT), keyboard);
  // Throws away the two make codes, so the next check sees only what releaseAll queues: 0x2A
  // becomes 0xAA and 0x48 becomes 0xC8.
  drain(keyboard);
  input.releaseAll(keyboard);
  EXPECT_EQ(drain(keyboard), (std::vector<Code>{{0xAA, 0}, {0xC8, 0}}));
  // A release the guest never saw pressed is not passed on.
  input.handle(sdlKey(SDL_KEYUP, SDL_SCANCODE_UP), keyboard);
  // releaseAll must also forget the held keys. If Up still counted as down, the late key-up from
  // the host would send a second 0xC8.
  EXPECT_TRUE(drain(keyboard).empty());
}
#endif

// Takes terminal bytes the whole way to guest codes: decode, queue each key on one keyboard,
// drain. The expire call at exactly the timeout settles a trailing Esc; without it "esc alone"
// would give no key at all.
std::vector<Code> decodeAndQueue(const std::string& bytes) {
  host::terminal::KeyDecoder decoder;
  decoder.feed(bytes, 0);
  decoder.expire(host::terminal::kEscapeTimeoutNanos);
  machine::Keyboard keyboard;
  for (const auto& key : decoder.keys()) host::terminal::queueTerminalKey(keyboard, key);
  return drain(keyboard);
}

TEST(TerminalKeys, BytesAndSequencesGiveTheKeysOfAPc) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Code> codes;
  };
  // A terminal sends characters, not key movements, so each key gets both a press and a release,
  // and the modifiers are put around it: "Y" becomes Shift down, Y down, Y up, Shift up. The
  // Cyrillic characters are in code page 866, where 0xA4 is д. Input that matches no key gives no
  // codes, not an error.
  const Case cases[] = {
      {"letter", "y", {{0x15, 'y'}, {0x95, 0}}},
      {"capital", "Y", {{0x2A, 0}, {0x15, 'Y'}, {0x95, 0}, {0xAA, 0}}},
      {"digit", "5", {{0x06, '5'}, {0x86, 0}}},
      {"colon", ":", {{0x2A, 0}, {0x27, ':'}, {0xA7, 0}, {0xAA, 0}}},
      {"backslash", "\\", {{0x2B, '\\'}, {0xAB, 0}}},
      {"enter", "\r", {{0x1C, 0x0D}, {0x9C, 0}}},
      {"tab", "\t", {{0x0F, 0x09}, {0x8F, 0}}},
      {"backspace", "\x7F", {{0x0E, 0x08}, {0x8E, 0}}},
      {"ctrl-h", "\x08", {{0x0E, 0x08}, {0x8E, 0}}},
      {"ctrl-c", "\x03", {{0x1D, 0}, {0x2E, 0x03}, {0xAE, 0}, {0x9D, 0}}},
      {"esc alone", "\x1b", {{0x01, 0x1B}, {0x81, 0}}},
      {"esc esc", "\x1b\x1b", {{0x01, 0x1B}, {0x81, 0}, {0x01, 0x1B}, {0x81, 0}}},
      {"up", "\x1b[A", {{0x48, 0}, {0xC8, 0}}},
      {"down (application mode)", "\x1bOB", {{0x50, 0}, {0xD0, 0}}},
      {"right", "\x1b[C", {{0x4D, 0}, {0xCD, 0}}},
      {"left", "\x1b[D", {{0x4B, 0}, {0xCB, 0}}},
      {"home", "\x1b[1~", {{0x47, 0}, {0xC7, 0}}},
      {"delete", "\x1b[3~", {{0x53, 0}, {0xD3, 0}}},
      {"page down", "\x1b[6~", {{0x51, 0}, {0xD1, 0}}},
      {"f1", "\x1bOP", {{0x3B, 0}, {0xBB, 0}}},
      {"f4", "\x1bOS", {{0x3E, 0}, {0xBE, 0}}},
      {"f1 (linux console)", "\x1b[[A", {{0x3B, 0}, {0xBB, 0}}},
      {"f5", "\x1b[15~", {{0x3F, 0}, {0xBF, 0}}},
      {"f6", "\x1b[17~", {{0x40, 0}, {0xC0, 0}}},
      {"f10", "\x1b[21~", {{0x44, 0}, {0xC4, 0}}},
      {"shift up", "\x1b[1;2A", {{0x2A, 0}, {0x48, 0}, {0xC8, 0}, {0xAA, 0}}},
      {"ctrl right", "\x1b[1;5C", {{0x1D, 0}, {0x4D, 0}, {0xCD, 0}, {0x9D, 0}}},
      {"alt x", "\x1bx", {{0x38, 0}, {0x2D, 0}, {0xAD, 0}, {0xB8, 0}}},
      {"shift tab", "\x1b[Z", {{0x2A, 0}, {0x0F, 0}, {0x8F, 0}, {0xAA, 0}}},
      {"cyrillic", "\xd0\xb4", {{0x26, 0xA4}, {0xA6, 0}}},  // д on the L key
      {"capital cyrillic", "\xd0\x96", {{0x2A, 0}, {0x27, 0x86}, {0xA7, 0}, {0xAA, 0}}},
      {"unknown sequence", "\x1b[99~", {}},
      {"no key gives it", "\xe2\x82\xac", {}},  // the euro sign
      {"two keys", "ab", {{0x1E, 'a'}, {0x9E, 0}, {0x30, 'b'}, {0xB0, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeAndQueue(c.bytes), c.codes) << c.name;
}

// The times are passed in by hand, so the test needs no real waiting. A lone Esc byte may be the
// key or the start of a sequence, and only the next bytes or the deadline can tell.
TEST(TerminalKeys, EscWaitsForTheRestOfASequenceOnlyShortly) {
  host::terminal::KeyDecoder decoder;
  decoder.feed("\x1b", 1000);
  EXPECT_TRUE(decoder.keys().empty());
  EXPECT_EQ(decoder.expiryDue(), 1000 + host::terminal::kEscapeTimeoutNanos);
  // One nanosecond before the deadline the Esc must still be held back, or the bytes that follow
  // would be read as separate keys.
  decoder.expire(1000 + host::terminal::kEscapeTimeoutNanos - 1);
  EXPECT_TRUE(decoder.keys().empty());
  // The rest of the sequence arrives in a second read.
  decoder.feed("[", 2000);
  decoder.feed("B", 3000);
  ASSERT_EQ(decoder.keys().size(), 1u);
  EXPECT_EQ(decoder.keys().front().key.make, 0x50);
  // The caller empties the key list. Left in place, the Down key would break the count of one
  // further on.
  decoder.keys().clear();
  // With nothing left waiting there is no deadline, which is reported as -1.
  EXPECT_EQ(decoder.expiryDue(), -1);
  // Nothing follows: it was Esc.
  decoder.feed("\x1b", 5000);
  // The deadline itself already counts as expired, so the Esc is given out here.
  decoder.expire(5000 + host::terminal::kEscapeTimeoutNanos);
  ASSERT_EQ(decoder.keys().size(), 1u);
  EXPECT_EQ(decoder.keys().front().key.make, 0x01);
  // A UTF-8 character cut between reads waits for its end.
  decoder.keys().clear();
  // 0xD0 opens a two-byte character, so no key can come out until 0xB4 completes it.
  decoder.feed("\xd0", 6000);
  EXPECT_TRUE(decoder.keys().empty());
  decoder.feed("\xb4", 6001);
  ASSERT_EQ(decoder.keys().size(), 1u);
  EXPECT_EQ(decoder.keys().front().key.character, 0xA4);
}

}  // namespace
