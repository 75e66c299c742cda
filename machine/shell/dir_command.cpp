// DIR: the MS-DOS 5 style listing with a summary of files, bytes and free space.
#include <cstdio>

#include "machine/shell/commands.h"
#include "machine/shell/dos_calls.h"
#include "machine/shell/text.h"

namespace machine::shell {
namespace {
// Also the search mask given to findFirst, which makes DOS return subdirectories along with
// ordinary files.
constexpr uint8_t kDirectoryAttribute = 0x10;

// "NAME     EXT       1234 12-31-93  10:05p"
std::string entryLine(const FoundEntry& e) {
  std::string base = e.name, extension;
  const size_t dot = e.name.find('.');
  // The entries "." and ".." are all dots, so splitting them would leave an empty base name; they
  // stay whole in the name column.
  if (dot != std::string::npos && e.name != "." && e.name != "..") {
    base = e.name.substr(0, dot);
    extension = e.name.substr(dot + 1);
  }
  char size[16];
  if (e.attributes & kDirectoryAttribute) {
    std::snprintf(size, sizeof size, " <DIR>    ");
  } else {
    std::snprintf(size, sizeof size, "%10lu", static_cast<unsigned long>(e.size));
  }
  // Day in bits 0-4, month in 5-8, years since 1980 from bit 9: 0x1B9F gives day 31, month 12 and
  // 13 years, so 1993, shown as 93.
  const unsigned day = e.date & 31, month = (e.date >> 5) & 15, year = (1980 + (e.date >> 9)) % 100;
  const unsigned hour24 = e.time >> 11, minute = (e.time >> 5) & 63;
  // Hours 0 and 12 both show as 12, told apart by the a or p: 0 is 12a, 12 is 12p and 22 is 10p.
  const unsigned hour = hour24 % 12 == 0 ? 12 : hour24 % 12;
  char line[64];
  std::snprintf(line, sizeof line, "%-8s %-3s%s %02u-%02u-%02u  %2u:%02u%c", base.c_str(),
                extension.c_str(), size, month, day, year, hour, minute, hour24 < 12 ? 'a' : 'p');
  return line;
}

// What DIR lists for its argument: a directory's contents, NAME.* for a name without an
// extension, or the pattern as given.
std::string searchPattern(Shell& s, std::string_view argument) {
  if (argument.empty()) return "*.*";
  std::string pattern(argument);
  const char last = pattern.back();
  // A bare drive or a path ending in a separator can only mean a directory's contents, so DOS is
  // not asked about it.
  if (last == '\\' || last == '/' || last == ':') return pattern + "*.*";
  const auto a = attributes(s, pattern);
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
  // pattern as the name.
  const std::string name = pattern.substr(pattern.find_last_of("\\/:") + 1);
  if ((a && (*a & kDirectoryAttribute)) || name == "." || name == "..") return pattern + "\\*.*";
  if (name.find('.') == std::string::npos) return pattern + ".*";
  return pattern;
}

// "NAME.EXT" or "[SUB]" in a column of sixteen, as DIR /W shows them.
std::string wideEntry(const FoundEntry& e) {
  std::string text = (e.attributes & kDirectoryAttribute) ? "[" + e.name + "]" : e.name;
  // The longest entry, a bracketed 8.3 name, has 14 characters, so at least two blanks part the
  // columns.
  text.resize(16, ' ');
  return text;
}

// After a screenful, DIR /P waits for a key.
void countLine(Shell& s, bool pause, int& lines) {
  // Lines are counted only under /P; the 23rd since the start or the last pause brings the prompt.
  if (!pause || ++lines < 23) return;
  print(s, "Press any key to continue . . .");
  Regs r;
  r.setAh(0x08);
  dos(s, r);
  print(s, "\r\n");
  lines = 0;
}
}  // namespace

void listDirectory(Shell& s, std::string_view arguments) {
  // /W lists names only, five to a line; /P pauses after each screen.
  std::string_view argument;
  bool wide = false, pause = false;
  std::string_view rest = arguments;
  while (!rest.empty()) {
    rest = trim(rest);
    // A slash ends a word, but the search skips one that starts it, so "DOS/W/P" splits into
    // "DOS", "/W" and "/P".
    const size_t end = rest.find_first_of(" \t/", rest.empty() || rest.front() != '/' ? 0 : 1);
    const std::string_view word = rest.substr(0, end);
    const std::string up = upper(word);
    if (up == "/W") {
      wide = true;
    } else if (up == "/P") {
      pause = true;
    } else if (!word.empty() && word.front() == '/') {
      return printLine(s, "Invalid switch - " + std::string(word));
    } else if (!word.empty() && argument.empty()) {
      argument = word;
    } else if (!word.empty()) {
      return printLine(s, "Too many parameters - " + std::string(word));
    }
    if (end == std::string_view::npos) break;
    rest = rest.substr(end);
  }
  const std::string pattern = searchPattern(s, argument);
  const auto full = trueName(s, pattern);
  if (!full) return printLine(s, "Path not found");
  std::string directory = full->substr(0, full->find_last_of('\\'));
  // For the root the cut leaves just "C:", which needs its backslash back.
  if (directory.size() == 2) directory += '\\';
  const uint8_t drive = uint8_t((*full)[0] - 'A');

  print(s, "\r\n Volume in drive ");
  print(s, std::string(1, (*full)[0]));
  printLine(s, " has no label");
  printLine(s, " Directory of " + directory);
  printLine(s, "");
  // findNext carries on from what this search left in the DTA, so nothing inside the loop may
  // start another search.
  auto entry = findFirst(s, pattern, kDirectoryAttribute);
  if (!entry) return printLine(s, "File not found");
  unsigned long count = 0, bytes = 0;
  int lines = 0;
  std::string row;
  for (; entry; entry = findNext(s)) {
    // A break throws ShellBreak from here, which ends the listing without its summary.
    pollBreak(s);
    if (wide) {
      row += wideEntry(*entry);
      // Five entries of 16 make 80. Cutting the trailing blanks keeps the text short of column 80,
      // where the screen would wrap before the CR LF.
      if (row.size() >= 80) {
        printLine(s, row.substr(0, row.find_last_not_of(' ') + 1));
        row.clear();
        countLine(s, pause, lines);
      }
    } else {
      printLine(s, entryLine(*entry));
      countLine(s, pause, lines);
    }
    ++count;
    // Directories count as files in the summary but add no bytes.
    if (!(entry->attributes & kDirectoryAttribute)) bytes += entry->size;
  }
  // Under /W the last one to four names are still waiting here.
  if (!row.empty()) printLine(s, row.substr(0, row.find_last_not_of(' ') + 1));
  char summary[96];
  std::snprintf(summary, sizeof summary, "%9lu file(s)%11lu bytes", count, bytes);
  printLine(s, summary);
  const auto free = freeBytes(s, drive);
  std::snprintf(summary, sizeof summary, "%27lu bytes free",
                static_cast<unsigned long>(free ? *free : 0));
  printLine(s, summary);
}

}  // namespace machine::shell
