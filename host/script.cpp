/*
 * Turns script text into a list of commands ready to run, with key names, durations and modes
 * already resolved. The text is cut into lines, comments and outer blanks are removed, and a
 * short-lived LineParser makes one Command from what remains of each line. The first mistake
 * throws a ScriptError naming the file and line, so a caller gets a whole script or none.
 */
#include "host/script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include "machine/clock.h"

namespace host {
namespace {
// Larger counts are surely typing mistakes, and the products below stay far from overflow.
constexpr uint64_t kMaxWait = 0xFFFFFFFFu;
// Every press is stored as its own element of keys, so this also bounds the memory one line can
// take.
constexpr uint64_t kMaxKeyCount = 10000;

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A '#' at the start of a word and outside double quotes starts a comment.
std::string_view withoutComment(std::string_view line) {
  bool quoted = false;
  // The # in key "#" stays because a quote is open there, and the one in snap a#b.png because no
  // blank comes before it. A quote left open protects the rest of the line.
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '#' && !quoted && (i == 0 || isBlank(line[i - 1]))) return line.substr(0, i);
  }
  return line;
}

// The words are views into s and last only as long as its text. Quotes mean nothing here, so type
// and the file commands take the uncut rest of the line instead.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isBlank(s[i])) ++i;
    const size_t start = i;
    while (i < s.size() && !isBlank(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Succeeds only if the whole of s is digits of the base and the value fits: 5x, +5 and an overflow
// all give false. By then value may have changed (5x leaves 5), so callers use it only on success.
bool parseNumber(std::string_view s, uint64_t& value, int base = 10) {
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  return ec == std::errc{} && end == s.data() + s.size();
}

class LineParser {
 public:
  LineParser(const std::filesystem::path& file, int line) : file_(file), line_(line) {}

  [[noreturn]] void fail(const std::string& message) const {
    throw ScriptError{file_.string() + ":" + std::to_string(line_) + ": " + message};
  }

  // The text must hold at least one word, since w[0] is read unchecked; parseScript skips empty
  // lines before calling. Only the command name is lowered, so arguments keep their case.
  Command parse(std::string_view text) const {
    const std::vector<std::string_view> w = words(text);
    const std::string name = lower(w[0]);
    const std::string_view rest = trim(text.substr(text.find(w[0]) + w[0].size()));
    Command c;
    c.line = line_;
    if (name == "wait") {
      expectArguments(w, 1, 1, "wait N followed by t, ms or s, such as wait 200ms");
      c.kind = CommandKind::kWait;
      c.counts = parseDuration(w[1]);
    } else if (name == "idle") {
      expectArguments(w, 0, 0, "idle takes nothing after it");
      c.kind = CommandKind::kIdle;
    } else if (name == "key") {
      expectArguments(w, 1, 2,
                      "key NAME [COUNT], such as key Enter or key Down 3 (# starts a comment: "
                      "press it with key Hash or key \"#\")");
      c.kind = CommandKind::kKey;
      // A quoted name is the key of that one character: key "#", key " ".
      std::string_view name = w[1];
      if (name.size() == 3 && name.front() == '"' && name.back() == '"') name = name.substr(1, 1);
      const std::optional<KeyStroke> key = keyNamed(name);
      if (!key)
        fail("key " + std::string(w[1]) +
             ": no such key (Esc Enter Space Tab Backspace Up Down Left Right Home End PgUp "
             "PgDn Ins Del F1..F12 Pause Break Hash, or one character, after Ctrl+, Alt+ or "
             "Shift+ if you like)");
      uint64_t count = 1;
      if (w.size() == 3 && (!parseNumber(w[2], count) || count == 0 || count > kMaxKeyCount)) {
        fail("key " + std::string(w[1]) + " " + std::string(w[2]) + ": COUNT is 1 to 10000");
      }
      c.keys.assign(count, *key);
    } else if (name == "type") {
      c.kind = CommandKind::kType;
      c.keys = parseTypedText(rest);
    } else if (name == "snap" || name == "text" || name == "dump") {
      if (rest.empty()) fail(name + " needs a file name");
      c.kind = name == "snap"   ? CommandKind::kSnap
               : name == "text" ? CommandKind::kText
                                : CommandKind::kDump;
      c.file = std::filesystem::path(std::string(rest));
    } else if (name == "expect-mode") {
      expectArguments(w, 1, 1, "expect-mode HEX, such as expect-mode 13");
      c.kind = CommandKind::kExpectMode;
      c.mode = parseMode(w[1]);
    } else if (name == "reboot") {
      // Ctrl+Alt+Del through the keyboard, so the BIOS (and any resident hook) sees it.
      expectArguments(w, 0, 0, "reboot takes nothing after it");
      c.kind = CommandKind::kKey;
      c.keys.push_back(*keyNamed("Ctrl+Alt+Del"));
    } else if (name == "quit") {
      expectArguments(w, 0, 0, "quit takes nothing after it");
      c.kind = CommandKind::kQuit;
    } else {
      fail("unknown command \"" + std::string(w[0]) +
           "\" (wait, idle, key, type, reboot, snap, text, dump, expect-mode, quit)");
    }
    return c;
  }

 private:
  void expectArguments(const std::vector<std::string_view>& w, size_t least, size_t most,
                       const std::string& usage) const {
    if (w.size() - 1 < least || w.size() - 1 > most) fail(usage);
  }

  uint64_t parseDuration(std::string_view s) const {
    struct Unit {
      std::string_view suffix;
      uint64_t (*counts)(uint64_t);
    };
    // The order matters: 200ms also ends in s, and tried as seconds first it would leave 200m,
    // which is no number.
    static constexpr Unit kUnits[] = {
        {"ms", [](uint64_t n) { return machine::countsFromMillis(n); }},
        {"s", [](uint64_t n) { return machine::countsFromSeconds(n); }},
        {"t", [](uint64_t n) { return n * machine::kTickCounts; }},
    };
    for (const Unit& unit : kUnits) {
      if (s.size() > unit.suffix.size() && s.ends_with(unit.suffix)) {
        uint64_t n = 0;
        if (parseNumber(s.substr(0, s.size() - unit.suffix.size()), n) && n <= kMaxWait) {
          return unit.counts(n);
        }
        break;
      }
    }
    fail("wait " + std::string(s) + ": give a whole number and a unit, such as 5t, 200ms or 2s");
  }

  // "TEXT": everything between the first and the last double quote.
  std::vector<KeyStroke> parseTypedText(std::string_view rest) const {
    const size_t open = rest.find('"');
    const size_t close = rest.rfind('"');
    // With no quote at all open is npos, so the first test ends the check before rest.size() - 1
    // can wrap for an empty rest.
    if (open != 0 || close == open || close != rest.size() - 1) {
      fail("type \"TEXT\": the text goes in double quotes");
    }
    std::vector<KeyStroke> keys;
    // For "ab" close is 3, so the two characters from 1 on are typed. Quotes between the outer two
    // are typed as well, and "" gives no strokes.
    for (const char ch : rest.substr(1, close - 1)) {
      const std::optional<KeyStroke> key = keyForCharacter(ch);
      if (!key)
        fail("type: no key types the character with code " +
             std::to_string(static_cast<unsigned char>(ch)) + " (printable ASCII only)");
      keys.push_back(*key);
    }
    return keys;
  }

  // 13, 03, 0x13 or 13h.
  uint8_t parseMode(std::string_view s) const {
    std::string_view digits = s;
    if (digits.starts_with("0x") || digits.starts_with("0X"))
      digits.remove_prefix(2);
    else if (digits.ends_with('h') || digits.ends_with('H'))
      digits.remove_suffix(1);
    uint64_t mode = 0;
    // Two digits at most keep the value within FFh, so the cast below loses nothing. A lone 0x or
    // h leaves no digits and fails in parseNumber.
    if (digits.size() > 2 || !parseNumber(digits, mode, 16)) {
      fail("expect-mode " + std::string(s) + ": give the mode in hex, such as 13 or 3");
    }
    return uint8_t(mode);
  }

  // Held by reference, so the path must outlive the parser; parseScript makes a new parser for
  // each line and drops it at once.
  const std::filesystem::path& file_;
  int line_;
};
}  // namespace

Script parseScript(std::string_view source, const std::filesystem::path& file) {
  Script script{file, {}};
  int lineNumber = 0;
  while (!source.empty()) {
    // A last line without a newline makes find return npos, which min turns into the end of the
    // text. The min in the next statement then keeps remove_prefix from going one past that end.
    const size_t end = std::min(source.find('\n'), source.size());
    std::string_view line = source.substr(0, end);
    source.remove_prefix(std::min(end + 1, source.size()));
    // Counted before empty lines are skipped, so that messages give the line's true place in the
    // file.
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim(withoutComment(line));
    if (line.empty()) continue;
    script.commands.push_back(LineParser(file, lineNumber).parse(line));
  }
  return script;
}

Script loadScript(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::error_code ec;
  // Opening a directory as a stream can succeed on some systems, so that is tested separately;
  // passing ec keeps is_directory from throwing an error of its own.
  if (!in || std::filesystem::is_directory(file, ec)) {
    throw ScriptError{file.string() + ": cannot read the script (no such file?)"};
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parseScript(text.str(), file);
}

}  // namespace host
