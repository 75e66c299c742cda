/*
 * Reads the command line into TubesOptions and decides where the picture goes. Each argument is
 * tried as a flag, then as an option with a value, then as a word option, whose table maps a word
 * to one parameter character at a fixed index. Later values replace earlier ones, while targets
 * are checked against each other. resolveTarget then combines the chosen target with the
 * environment. Bad input is thrown as a TubesOptionError whose text is meant for the user.
 */
#include "host/tubes/tubes_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace host::tubes {
namespace {
TubesOptionError error(std::string message) {
  return TubesOptionError{std::move(message)};
}

// A word option: each accepted word and the parameter character it stands for. A '?' stands
// for the size range drawn at start (the parameter string has no random size of its own).
struct Word {
  std::string_view word;
  char character;
};

struct WordOption {
  std::string_view name;
  size_t position;  // index into TubesOptions::parameters
  std::vector<Word> words;
};

// Every open choice is a blank: the decoding gives an unrecognised character the random or
// middle meaning, and a blank is what the setup writes for it.
const std::vector<WordOption>& wordOptions() {
  // Built on the first call and shared after that. Positions start at 1 because index 0, the
  // speed, takes a digit and is parsed on its own.
  static const std::vector<WordOption> table = {
      {"-size", 1, {{"small", '0'}, {"middle", ' '}, {"large", '1'}, {"random", '?'}}},
      {"-diameter", 2, {{"small", '0'}, {"large", '1'}, {"random", ' '}}},
      {"-count", 3, {{"1", '1'}, {"2", '2'}, {"random", ' '}}},
      {"-background", 4, {{"black", '0'}, {"color", '1'}, {"random", ' '}}},
      {"-clear", 5, {{"on", '1'}, {"off", '0'}, {"random", ' '}}},
  };
  return table;
}

enum class Flag { kRoot, kWindow, kTerminal, kFps, kHelp, kVersion };
struct FlagOption {
  std::string_view name;
  Flag flag;
};
// -h and -help share one flag. Names carry one dash, the form the parser reduces a two-dash
// argument to.
constexpr FlagOption kFlags[] = {
    {"-root", Flag::kRoot},       {"-window", Flag::kWindow}, {"-terminal", Flag::kTerminal},
    {"-fps", Flag::kFps},         {"-help", Flag::kHelp},     {"-h", Flag::kHelp},
    {"-version", Flag::kVersion},
};

// For the error text: the -size entry gives "small, middle, large or random".
std::string wordList(const WordOption& o) {
  std::string list;
  for (size_t i = 0; i < o.words.size(); ++i) {
    if (i > 0) list += i + 1 == o.words.size() ? " or " : ", ";
    list += o.words[i].word;
  }
  return list;
}

// Succeeds only when the whole text is a number that fits T: an empty text, a sign, trailing
// characters and overflow all fail. "12x" returns false yet leaves 12 in `out`, so callers must
// not use `out` after a failure.
template <typename T>
bool parseWhole(const std::string& v, T& out, int base = 10) {
  if (!v.empty() && (v[0] == '-' || v[0] == '+')) return false;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out, base);
  return ec == std::errc{} && end == v.data() + v.size() && !v.empty();
}

// A command line may carry both -root and -window-id (a settings dialog's preview adds the
// id to the command that says -root): the id wins. Other pairs contradict each other.
void setTarget(TubesOptions& o, Target t, const std::string& name) {
  // Checked in both orders, so -root after -window-id keeps the id as well.
  const bool rootAndId = (o.target == Target::kRoot && t == Target::kWindowId) ||
                         (o.target == Target::kWindowId && t == Target::kRoot);
  if (rootAndId) {
    o.target = Target::kWindowId;
    return;
  }
  // The same target twice is accepted; a second -window-id thus just replaces the id.
  if (o.target != Target::kAuto && o.target != t) {
    throw error(name + ": give only one of -window-id, -root, -window and --terminal");
  }
  o.target = t;
}

// Any six characters; those that are no digit become blanks, which mean to the decoding what
// any unrecognised character means, so only digits and blanks ever reach the DOS command line.
std::array<char, 6> parseRawParameters(const std::string& v) {
  if (v.size() != 6) {
    throw error("-params " + v +
                ": give exactly six characters (speed, size, diameter, count, background, "
                "clear), such as 6   11");
  }
  std::array<char, 6> p{};
  // "6   11" becomes '6', three blanks, '1', '1': speed 6, then size, diameter and count blank, a
  // colour background and clearing on.
  for (size_t i = 0; i < 6; ++i) p[i] = v[i] >= '0' && v[i] <= '9' ? v[i] : ' ';
  return p;
}
}  // namespace

std::optional<unsigned long> parseWindowId(const std::string& text) {
  unsigned long id = 0;
  // The prefix is cut off because from_chars does not accept it: 0x1A is parsed as 1A, giving 26.
  // A bare 0x is too short to count as hex and fails as a decimal at the x.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  // 0 is a number like any other; that no window has it is for the display to say.
  if (!(hex ? parseWhole(text.substr(2), id, 16) : parseWhole(text, id))) return std::nullopt;
  return id;
}

TubesOptions parseTubesOptions(const std::vector<std::string>& args) {
  TubesOptions o;
  for (size_t next = 0; next < args.size();) {
    // `given` keeps the user's spelling for messages, while `name` loses one of two dashes for
    // matching: --size becomes -size.
    const std::string given = args[next++];
    // XScreenSaver's own command lines use one dash, people often type two: both are taken.
    std::string name = given.rfind("--", 0) == 0 ? given.substr(1) : given;
    bool handled = false;
    for (const FlagOption& f : kFlags) {
      if (name != f.name) continue;
      handled = true;
      switch (f.flag) {
        case Flag::kRoot:
          setTarget(o, Target::kRoot, given);
          break;
        case Flag::kWindow:
          setTarget(o, Target::kWindow, given);
          break;
        case Flag::kTerminal:
          setTarget(o, Target::kTerminal, given);
          break;
        case Flag::kFps:
          o.fps = true;
          break;
        // Parsing goes on after this flag, so a bad option later on the line still ends in an
        // error instead of the help text.
        case Flag::kHelp:
          o.help = true;
          break;
        case Flag::kVersion:
          o.version = true;
          break;
      }
    }
    if (handled) continue;
    // Takes the next argument whatever it looks like: "-display -fps" names a display called -fps.
    // It moves `next` on, so an option must call it once only.
    auto value = [&]() -> std::string {
      if (next >= args.size()) throw error(given + " needs a value (see --help)");
      return args[next++];
    };
    if (name == "-window-id") {
      const std::string v = value();
      const std::optional<unsigned long> id = parseWindowId(v);
      if (!id) throw error(given + " " + v + ": give the window id in decimal or as 0x hex");
      setTarget(o, Target::kWindowId, given);
      o.windowId = *id;
      continue;
    }
    if (name == "-display") {
      o.display = value();
      continue;
    }
    if (name == "-speed") {
      const std::string v = value();
      if (v.size() != 1 || v[0] < '0' || v[0] > '9') {
        throw error(given + " " + v + ": give 0 (slowest) to 9 (fastest); 6 is the default");
      }
      o.parameters[0] = v[0];
      continue;
    }
    if (name == "-params") {
      // Replaces all six characters, including those set by earlier options, and drops an earlier
      // -size random, which would otherwise overwrite the size at start. Options after it still
      // change their own position.
      o.parameters = parseRawParameters(value());
      o.sizeRandom = false;
      continue;
    }
    if (name == "-seed") {
      const std::string v = value();
      uint32_t seed = 0;
      // The type sets the upper limit: 4294967296 does not fit 32 bits and fails.
      if (!parseWhole(v, seed))
        throw error(given + " " + v + ": give a whole number, 0 to 4294967295");
      o.seed = seed;
      continue;
    }
    if (name == "-still") {
      const std::string v = value();
      double seconds = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seconds);
      // from_chars also reads inf and nan. The isfinite test is needed for nan, since both range
      // comparisons are false for it.
      if (ec != std::errc{} || end != v.data() + v.size() || !std::isfinite(seconds) ||
          seconds < 0 || seconds > 86400) {
        throw error(given + " " + v + ": give the machine time in seconds, such as 2.5");
      }
      o.stillSeconds = seconds;
      continue;
    }
    bool isWord = false;
    for (const WordOption& w : wordOptions()) {
      if (name != w.name) continue;
      isWord = true;
      const std::string v = value();
      const Word* found = nullptr;
      for (const Word& word : w.words) {
        if (v == word.word) found = &word;
      }
      if (found == nullptr) throw error(given + " " + v + ": use " + wordList(w));
      // The marker never enters the parameters. Both -size middle and -size random store a blank,
      // and only `sizeRandom` tells them apart.
      o.parameters[w.position] = found->character == '?' ? ' ' : found->character;
      // Set anew by each -size, so -size random followed by -size large leaves no draw.
      if (w.position == 1) o.sizeRandom = found->character == '?';
    }
    if (isWord) continue;
    throw error(given.rfind("-", 0) == 0 ? "unknown option " + given + " (see --help)"
                                         : "unexpected argument " + given);
  }
  return o;
}

Target resolveTarget(const TubesOptions& o, const char* screensaverWindow, bool displayNamed,
                     unsigned long& windowId) {
  if (o.target == Target::kWindowId) {
    // `windowId` is written only where kWindowId is returned; otherwise the caller's value stays.
    windowId = o.windowId;
    return Target::kWindowId;
  }
  if (o.target == Target::kWindow || o.target == Target::kTerminal) return o.target;
  // kAuto and -root both get here, so a malformed variable is an error even with -root, whereas
  // -window and --terminal have returned without looking at it.
  if (screensaverWindow != nullptr && screensaverWindow[0] != '\0') {
    const std::optional<unsigned long> id = parseWindowId(screensaverWindow);
    if (!id) {
      throw error(std::string("XSCREENSAVER_WINDOW=") + screensaverWindow +
                  " is no window id (decimal or 0x hex)");
    }
    windowId = *id;
    return Target::kWindowId;
  }
  if (o.target == Target::kRoot) return Target::kRoot;
  return displayNamed ? Target::kWindow : Target::kTerminal;
}

// The text is a raw string, printed with its line breaks as they stand. The defaults and exit
// statuses in it repeat values set in code, so a change there needs one here.
std::string tubesHelpText() {
  return R"(vornatubes - the VORNA tubes as a screen saver: an XScreenSaver display mode and a
terminal saver, drawn by the VORNA saver itself on a small virtual PC booted for it

usage: vornatubes [OPTION]...

Where it draws (default: the window XSCREENSAVER_WINDOW names, else a window of its own
where there is a display, else this terminal):
  -window-id ID   into the existing X window ID (decimal or 0x hex); wins over -root
  -root           into the root window (or the virtual root XSCREENSAVER_WINDOW names)
  -window         into a window of its own
  --terminal      full screen in this terminal; the first key or a signal ends it
                  (tmux: set -g lock-command 'vornatubes --terminal')
  -display NAME   the X display to use instead of $DISPLAY

What it draws:
  -speed 0..9                       drawing speed, 9 fastest (default 6)
  -size small|middle|large|random   size of the figures (random: one size, chosen at start)
  -diameter small|large|random      thickness of the tubes (random: mixed)
  -count 1|2|random                 figures a scene (random: chosen for each scene)
  -background black|color|random    what a cleared screen shows
  -clear on|off|random              clear the screen before a scene
  -params XXXXXX   the six characters of the saver's parameter string after the delay
                   (speed, size, diameter, count, background, clear), as SETVORNA writes
                   them into GO.BAT; characters other than digits count as blanks
  -seed N          start the machine's clock at tick N, so that the same figures come again
  -still SECONDS   run on the virtual clock to that moment and keep showing that picture
  -fps             show the frame rate in the picture's lower left corner
  --help           print this text
  --version        print the version

Exit status: 0 when ended by SIGTERM, SIGINT, SIGHUP, a key (terminal) or a closed window,
2 for a bad option, 1 when it cannot draw where it was told to.
)";
}

std::string tubesVersionText() {
  return std::string("vornatubes ") + VPC_VERSION + "\n";
}

}  // namespace host::tubes
