// CLS, DATE, TIME and MEM.
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>

#include "machine/dos/dos.h"
#include "machine/machine.h"
#include "machine/shell/commands.h"
#include "machine/shell/dos_calls.h"
#include "machine/shell/line_editor.h"
#include "machine/shell/text.h"

namespace machine::shell {
namespace {
// Clears the screen, shows and sets the clock, and reports memory use. The clock commands show the
// current value when given none, then pass text to a shared asking loop that tries a setter until
// it succeeds or the answer is empty; the setters parse the numbers and load them into registers
// for a DOS call. The memory report only reads the system's block map and adds up sizes.
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

std::string bytesLine(uint32_t bytes, const char* what) {
  char text[80];
  std::snprintf(text, sizeof text, "%10lu %s", static_cast<unsigned long>(bytes), what);
  return text;
}

// "mm-dd-yy" or "mm-dd-yyyy" (also with / or .); nothing when it is no date.
std::optional<std::array<unsigned, 3>> parseNumbers(std::string_view text, const char* separators) {
  // Parts not typed stay 0, so "10:30" gives 10, 30, 0.
  std::array<unsigned, 3> parts{0, 0, 0};
  size_t part = 0;
  bool digit = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      parts[part] = parts[part] * 10 + unsigned(c - '0');
      // Stopping at four digits also keeps the multiplication from overflowing on a long run of
      // digits.
      if (parts[part] > 9999) return std::nullopt;
      digit = true;
    } else if (std::string_view(separators).find(c) != std::string_view::npos && digit &&
               part < 2) {
      ++part;
      digit = false;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  return parts;
}

// "mm-dd-yy" through DOS; false when it is no date or DOS refuses it.
bool setDate(Shell& s, std::string_view entered) {
  const auto parts = parseNumbers(entered, "-/.");
  if (!parts) return false;
  unsigned year = (*parts)[2];
  // Two-digit years run from 1980 to 2079: 79 becomes 2079, 80 becomes 1980 and 1994 stays. A year
  // raised by 2000 is past the second test.
  if (year < 80) year += 2000;
  if (year < 100) year += 1900;
  Regs r;
  // DOS function 2Bh takes the year in CX, the month in DH and the day in DL, and answers 0 in AL
  // when it accepts the date.
  r.setAh(0x2B);
  r.cx = uint16_t(year);
  r.setDh(uint8_t((*parts)[0]));
  r.setDl(uint8_t((*parts)[1]));
  return dos(s, r).al() == 0;
}

// "hh:mm:ss", with a or p after it for the 12-hour clock, through DOS.
bool setTime(Shell& s, std::string_view entered) {
  std::string digits = upper(entered);
  bool pm = false, am = false;
  if (!digits.empty() && (digits.back() == 'P' || digits.back() == 'A')) {
    pm = digits.back() == 'P';
    am = !pm;
    digits.pop_back();
  }
  const auto parts = parseNumbers(digits, ":.");
  if (!parts) return false;
  unsigned hour = (*parts)[0];
  // 3p becomes 15 and 12p stays 12, while 12a becomes 0. An hour already past 12 is left alone by
  // the p.
  if (pm && hour < 12) hour += 12;
  if (am && hour == 12) hour = 0;
  if (hour >= 24) return false;
  Regs r;
  r.setAh(0x2D);
  r.setCh(uint8_t(hour));
  r.setCl(uint8_t((*parts)[1]));
  r.setDh(uint8_t((*parts)[2]));
  r.setDl(0);
  return dos(s, r).al() == 0;
}

// DATE and TIME: the value given, else asked for until `set` takes one; an empty answer keeps
// the clock as it is.
void askUntilSet(Shell& s, std::string entered, const char* prompt, const char* invalid,
                 bool (*set)(Shell&, std::string_view)) {
  for (;;) {
    if (entered.empty()) {
      print(s, prompt);
      entered = std::string(trim(readLine(s)));
      // Ctrl+C also gives an empty line, so it too leaves the clock unchanged.
      if (entered.empty()) return;
    }
    if (set(s, entered)) return;
    printLine(s, invalid);
    // Emptying the text makes the next round prompt, so a bad value from the command line is tried
    // only once.
    entered.clear();
  }
}
}  // namespace

void clearScreen(Shell& s) {
  Regs mode;
  // The video mode comes first because its answer gives the column count in AH and the active page
  // in BH, both needed below.
  mode.setAh(0x0F);
  mode = bios(s, 0x10, mode);
  Regs scroll;
  // Scrolling up by 0 lines blanks the whole window, here from the top left to row 24 and the last
  // column, with attribute 07h. The cursor does not move with it, so it is sent home separately.
  scroll.ax = 0x0600;
  scroll.setBh(0x07);
  scroll.cx = 0;
  scroll.setDh(24);
  scroll.setDl(uint8_t(mode.ah() - 1));
  bios(s, 0x10, scroll);
  Regs home;
  home.setAh(0x02);
  home.setBh(mode.bh());
  home.dx = 0;
  bios(s, 0x10, home);
  s.screenCleared = true;
}

void dateCommand(Shell& s, std::string_view arguments) {
  std::string entered(trim(arguments));
  if (entered.empty()) {
    Regs r;
    r.setAh(0x2A);
    r = dos(s, r);
    char text[48];
    // DOS gives the weekday in AL with 0 for Sunday, the order of kDays; the remainder keeps the
    // index inside the table.
    std::snprintf(text, sizeof text, "Current date is %s %02u-%02u-%04u", kDays[r.al() % 7], r.dh(),
                  r.dl(), r.cx);
    printLine(s, text);
  }
  askUntilSet(s, entered, "Enter new date (mm-dd-yy): ", "Invalid date", setDate);
}

void timeCommand(Shell& s, std::string_view arguments) {
  std::string entered(trim(arguments));
  if (entered.empty()) {
    Regs r;
    r.setAh(0x2C);
    r = dos(s, r);
    // Hours 0 and 12 both show as 12, with a and p after them; 13 shows as 1p.
    const unsigned hour = r.ch() % 12 == 0 ? 12 : r.ch() % 12;
    char text[48];
    std::snprintf(text, sizeof text, "Current time is %2u:%02u:%02u.%02u%c", hour, r.cl(), r.dh(),
                  r.dl(), r.ch() < 12 ? 'a' : 'p');
    printLine(s, text);
  }
  askUntilSet(s, entered, "Enter new time: ", "Invalid time", setTime);
}

void memCommand(Shell& s, std::string_view) {
  const Dos& d = s.system;
  const std::vector<MemoryUse> map = d.memoryMap();
  // One line a program (its environment and its memory together), then the free blocks.
  std::vector<std::pair<std::string, uint32_t>> programs;
  std::map<uint16_t, size_t> lineOf;
  uint32_t largestFree = 0, totalFree = 0;
  // What lies below the first program counts as the system's. A segment is 16 bytes, so its number
  // times 16 is that size.
  programs.emplace_back("MSDOS", uint32_t(d.firstProgramSegment()) * 16);
  for (const MemoryUse& use : map) {
    const uint32_t bytes = uint32_t(use.paragraphs) * 16;
    if (use.owner == 0) {
      totalFree += bytes;
      largestFree = std::max(largestFree, bytes);
      continue;
    }
    // programs.size() is the index a new row will get. An owner seen before keeps its first row,
    // and the block's size is added there.
    const auto [it, added] = lineOf.emplace(use.owner, programs.size());
    if (added) programs.emplace_back(use.name, 0);
    programs[it->second].second += bytes;
  }
  printLine(s, "");
  printLine(s, "Conventional Memory :");
  printLine(s, "");
  printLine(s, "  Name                Size in Decimal       Size in Hex");
  printLine(s, "-------------      ---------------------   -------------");
  auto row = [&](const std::string& name, uint32_t bytes) {
    char text[96];
    std::snprintf(text, sizeof text, "  %-8s      %10lu      (%5.1fK)      %8lX", name.c_str(),
                  static_cast<unsigned long>(bytes), bytes / 1024.0,
                  static_cast<unsigned long>(bytes));
    printLine(s, text);
  };
  for (const auto& [name, bytes] : programs) row(name, bytes);
  for (const MemoryUse& use : map) {
    if (use.owner == 0) row("FREE", uint32_t(use.paragraphs) * 16);
  }
  char text[96];
  std::snprintf(text, sizeof text, "Total  FREE :%13lu      (%5.1fK)",
                static_cast<unsigned long>(totalFree), totalFree / 1024.0);
  printLine(s, text);
  printLine(s, "");
  const uint32_t total = uint32_t(d.memoryTop()) * 16;
  printLine(s, bytesLine(total, "bytes total conventional memory"));
  printLine(s, bytesLine(total, "bytes available to MS-DOS"));
  printLine(s, bytesLine(largestFree, "largest executable program size"));
}

}  // namespace machine::shell
