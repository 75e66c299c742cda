#include "machine/shell/line_editor.h"

#include "machine/shell/dos_calls.h"

namespace machine::shell {
namespace {
constexpr uint8_t kEnter = 0x0D, kBackspace = 0x08, kEscape = 0x1B, kCtrlC = 0x03;

// Takes the last character off the screen, also when it sits at the end of the line above.
void eraseLastCharacter(Shell& s) {
  Regs mode;
  mode.setAh(0x0F);
  mode = bios(s, 0x10, mode);
  const uint8_t page = mode.bh(), columns = mode.ah();
  Regs where;
  where.setAh(0x03);
  where.setBh(page);
  const uint16_t position = bios(s, 0x10, where).dx;
  const uint8_t row = uint8_t(position >> 8), column = uint8_t(position);
  if (column > 0) {
    print(s, "\b \b");
    return;
  }
  if (row == 0) return;
  Regs move;
  move.setAh(0x02);
  move.setBh(page);
  move.setDh(uint8_t(row - 1));
  move.setDl(uint8_t(columns - 1));
  bios(s, 0x10, move);
  Regs blank;
  blank.setAh(0x0A);  // character only, the cursor stays
  blank.setAl(' ');
  blank.setBh(page);
  blank.cx = 1;
  bios(s, 0x10, blank);
}
}  // namespace

std::string readLine(Shell& s) {
  std::string line;
  for (;;) {
    const uint16_t key = readKey(s);
    const uint8_t c = uint8_t(key);
    if (c == kEnter) {
      print(s, "\r\n");
      return line;
    }
    // Ctrl+C and Ctrl+Break (its 0000h word) cancel the line, as DOS shows it.
    if (c == kCtrlC || key == 0x0000) {
      print(s, "^C\r\n");
      return {};
    }
    if (c == kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        eraseLastCharacter(s);
      }
      continue;
    }
    if (c == kEscape) {
      while (!line.empty()) {
        line.pop_back();
        eraseLastCharacter(s);
      }
      continue;
    }
    // Extended keys (character 0 or E0h with a scan code) and other control keys do nothing.
    if (c < 0x20 || (c == 0xE0 && (key >> 8) != 0)) continue;
    if (line.size() >= kMaxLineChars) continue;
    line.push_back(char(c));
    print(s, std::string_view(&line.back(), 1));
  }
}

}  // namespace machine::shell
