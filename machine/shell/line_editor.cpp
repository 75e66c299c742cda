#include "machine/shell/line_editor.h"

#include <algorithm>
#include <string_view>

#include "machine/shell/dos_calls.h"

namespace machine::shell {
namespace {
constexpr uint8_t kEnter = 0x0D, kBackspace = 0x08, kEscape = 0x1B, kCtrlC = 0x03,
                  kEndOfFile = 0x1A;
namespace key {
constexpr uint8_t kF1 = 0x3B, kF3 = 0x3D, kF6 = 0x40, kHome = 0x47, kUp = 0x48, kLeft = 0x4B,
                  kRight = 0x4D, kEnd = 0x4F, kDown = 0x50, kInsert = 0x52, kDelete = 0x53;
}

struct Screen {
  uint8_t page = 0, columns = 80;
};

Screen screenOf(Shell& s) {
  Regs mode;
  mode.setAh(0x0F);
  mode = bios(s, 0x10, mode);
  return {mode.bh(), mode.ah()};
}

int cursorAt(Shell& s, const Screen& screen) {
  Regs where;
  where.setAh(0x03);
  where.setBh(screen.page);
  const uint16_t position = bios(s, 0x10, where).dx;
  return (position >> 8) * screen.columns + (position & 0xFF);
}

void moveCursor(Shell& s, const Screen& screen, int at) {
  if (at < 0) at = 0;
  Regs move;
  move.setAh(0x02);
  move.setBh(screen.page);
  move.setDh(uint8_t(at / screen.columns));
  move.setDl(uint8_t(at % screen.columns));
  bios(s, 0x10, move);
}

// How a character of the line shows: control characters (the end-of-file mark) as ^Z, in two
// cells, as DOS echoes them.
std::string shownForm(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    if (uint8_t(c) < 0x20) {
      shown += '^';
      shown += char(c + '@');
    } else {
      shown += c;
    }
  }
  return shown;
}

// Where the typing echoes: the screen, even when standard output goes to a file (TYPE CON >
// FILE shows what is typed and writes only what TYPE puts out).
class Echo {
 public:
  explicit Echo(Shell& s) : s_(s) {
    if (isConsole(s, 1)) return;
    const Result con = openFile(s, "CON", 1);
    if (con.error == 0) handle_ = con.value;
    owned_ = con.error == 0;
  }
  ~Echo() {
    if (owned_) closeHandle(s_, handle_);
  }
  Echo(const Echo&) = delete;
  Echo& operator=(const Echo&) = delete;
  void operator()(std::string_view text) { printTo(s_, handle_, text); }

 private:
  Shell& s_;
  uint16_t handle_ = 1;
  bool owned_ = false;
};

// The line being edited and where it starts on the screen.
struct Editor {
  Shell& s;
  Echo& print;
  Screen screen;
  int start;  // screen cell of the first character
  std::string line;
  size_t cursor = 0;
  size_t shown = 0;  // cells on the screen
  bool insert = false;

  // The screen cell of the line's character `at` (or of the end).
  int cellOf(size_t at) const {
    return start + int(shownForm(std::string_view(line).substr(0, at)).size());
  }
  size_t cells() const { return shownForm(line).size(); }
  void moveTo(size_t at) { moveCursor(s, screen, cellOf(at)); }

  // Writes the line from `from` on, blanks what is left of a longer one, puts the cursor back.
  void redraw(size_t from) {
    from = std::min(from, line.size());
    const int first = cellOf(from);
    moveCursor(s, screen, first);
    std::string text = shownForm(std::string_view(line).substr(from));
    if (shown > cells()) text += std::string(shown - cells(), ' ');
    // Blanks past the last cell would scroll the screen; the last one is put without moving.
    const int end = first + int(text.size());
    constexpr int kCells = 25 * 80;
    if (end >= kCells && !text.empty() && text.back() == ' ' && shown > cells()) {
      text.pop_back();
    }
    print(text);
    // Output that scrolled the screen moved the line's start up.
    const int expected = first + int(text.size());
    const int actual = cursorAt(s, screen);
    if (actual < expected)
      start -= ((expected - actual + screen.columns - 1) / screen.columns) * screen.columns;
    shown = cells();
    moveTo(cursor);
  }
  void replace(const std::string& text) {
    line = text.substr(0, kMaxLineChars);
    cursor = line.size();
    redraw(0);
  }
  void put(char c) {
    if (cursor < line.size() && !insert) {
      line[cursor] = c;
    } else {
      if (line.size() >= kMaxLineChars) return;
      line.insert(line.begin() + long(cursor), c);
    }
    ++cursor;
    const std::string form = shownForm(std::string_view(&c, 1));
    if (cursor == line.size() && shown + form.size() == cells()) {
      print(form);  // typing at the end: just the character
      shown = cells();
      return;
    }
    redraw(cursor - 1);
  }
};
}  // namespace

std::string readLine(Shell& s) {
  const Screen screen = screenOf(s);
  Echo echo(s);
  Editor e{s, echo, screen, cursorAt(s, screen), "", 0, 0, false};
  size_t recalled = s.history.size();  // Up and Down move through the history from the end
  for (;;) {
    const uint16_t k = readKey(s);
    const uint8_t c = uint8_t(k), scanCode = uint8_t(k >> 8);
    if (c == kEnter) {
      e.moveTo(e.line.size());
      e.print("\r\n");
      if (!e.line.empty()) {
        s.lastLine = e.line;
        if (s.history.empty() || s.history.back() != e.line) s.history.push_back(e.line);
        if (s.history.size() > kHistoryLines) s.history.erase(s.history.begin());
      }
      return e.line;
    }
    if (c == kCtrlC) {
      e.moveTo(e.line.size());
      e.print("^C\r\n");
      s.breakPending = true;
      return "";
    }
    if (k == 0) {
      // Ctrl+Break: DOS has the break noted and acts on it now.
      pollBreak(s);
      continue;
    }
    if (c == kBackspace) {
      if (e.cursor > 0) {
        e.line.erase(e.cursor - 1, 1);
        --e.cursor;
        e.redraw(e.cursor);
      }
      continue;
    }
    if (c == kEscape) {
      e.line.clear();
      e.cursor = 0;
      e.redraw(0);
      continue;
    }
    if (c == 0 || (c == 0xE0 && scanCode != 0)) {
      switch (scanCode) {
        case key::kF1:
          if (e.cursor < s.lastLine.size()) e.put(s.lastLine[e.cursor]);
          break;
        case key::kF3:
          while (e.cursor < s.lastLine.size() && e.line.size() < kMaxLineChars) {
            e.put(s.lastLine[e.cursor]);
          }
          break;
        case key::kF6:
          e.put(char(kEndOfFile));
          break;
        case key::kLeft:
          if (e.cursor > 0) e.moveTo(--e.cursor);
          break;
        case key::kRight:
          if (e.cursor < e.line.size()) {
            e.moveTo(++e.cursor);
          } else if (e.cursor < s.lastLine.size()) {
            e.put(s.lastLine[e.cursor]);  // as F1 does at the end of the line
          }
          break;
        case key::kHome:
          e.cursor = 0;
          e.moveTo(0);
          break;
        case key::kEnd:
          e.cursor = e.line.size();
          e.moveTo(e.cursor);
          break;
        case key::kInsert:
          e.insert = !e.insert;
          break;
        case key::kDelete:
          if (e.cursor < e.line.size()) {
            e.line.erase(e.cursor, 1);
            e.redraw(e.cursor);
          }
          break;
        case key::kUp:
          if (recalled > 0) e.replace(s.history[--recalled]);
          break;
        case key::kDown:
          if (recalled + 1 < s.history.size()) {
            e.replace(s.history[++recalled]);
          } else {
            recalled = s.history.size();
            e.replace("");
          }
          break;
        default:
          break;
      }
      continue;
    }
    if (c == kEndOfFile) {
      e.put(char(c));  // Ctrl+Z ends what COPY CON reads
      continue;
    }
    if (c < 0x20) continue;  // other control keys do nothing
    e.put(char(c));
  }
}

}  // namespace machine::shell
