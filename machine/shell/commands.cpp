#include "machine/shell/commands.h"

#include <array>

#include "machine/dos/errors.h"
#include "machine/machine.h"
#include "machine/shell/dos_calls.h"
#include "machine/shell/text.h"

namespace machine::shell {
namespace {
constexpr uint8_t kDirectoryAttribute = 0x10;
constexpr char kEndOfFile = 0x1A;
constexpr std::string_view kBadCommand = "Bad command or file name";

bool endsWord(char c) {
  return isBlank(c) || c == '/' || c == ',' || c == ';' || c == '=';
}

void changeDirectoryCommand(Shell& s, std::string_view arguments) {
  std::string_view path = trim(arguments);
  if (path.empty() || (path.size() == 2 && path[1] == ':')) {
    const uint8_t drive = path.empty() ? currentDrive(s) : uint8_t(upper(path)[0] - 'A');
    const auto directory = currentDirectory(s, drive);
    printLine(s, directory ? *directory : "Invalid drive");
    return;
  }
  // "CD \VORNA\" means \VORNA; "\" and "C:\" stay as they are.
  std::string target(path);
  if (target.size() > 1 && (target.back() == '\\' || target.back() == '/') &&
      target[target.size() - 2] != ':') {
    target.pop_back();
  }
  if (changeDirectory(s, target) != 0) printLine(s, "Invalid directory");
}

void makeDirectoryCommand(Shell& s, std::string_view arguments) {
  const std::string_view path = trim(arguments);
  if (path.empty()) return printLine(s, "Required parameter missing");
  if (makeDirectory(s, path) != 0) printLine(s, "Unable to create directory");
}

void typeCommand(Shell& s, std::string_view arguments) {
  const std::string_view path = trim(arguments);
  if (path.empty()) return printLine(s, "Required parameter missing");
  const auto handle = openToRead(s, path);
  if (!handle) return printLine(s, "File not found");
  for (;;) {
    const uint16_t got = readToBuffer(s, *handle, buffer::kIoBytes);
    if (got == 0) break;
    std::string chunk(got, '\0');
    s.m.memory().copyOut(chunk.data(), s.at(buffer::kIo), got);
    const size_t end = chunk.find(kEndOfFile);
    print(s, std::string_view(chunk).substr(0, end));
    if (end != std::string::npos) break;
  }
  closeHandle(s, *handle);
}

void clearScreen(Shell& s) {
  Regs mode;
  mode.setAh(0x0F);
  mode = bios(s, 0x10, mode);
  Regs scroll;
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
}

void echoCommand(Shell& s, std::string_view arguments) {
  if (arguments.empty() || (arguments.front() != '.' && trim(arguments).empty())) {
    return printLine(s, s.echo ? "ECHO is on" : "ECHO is off");
  }
  // One delimiter after ECHO goes; "ECHO." prints an empty line.
  const std::string_view text = arguments.substr(1);
  if (arguments.front() != '.') {
    const std::string word = upper(trim(text));
    if (word == "ON" || word == "OFF") {
      s.echo = word == "ON";
      return;
    }
  }
  printLine(s, text);
}

void pauseCommand(Shell& s) {
  print(s, "Press any key to continue . . .");
  readKey(s);
  print(s, "\r\n");
}

// The program file a command names: NAME.EXE before NAME.BAT, as DOS looks for them.
std::optional<std::string> findProgramFile(Shell& s, std::string_view word) {
  if (word.find_first_of("*?") != std::string_view::npos) return std::nullopt;
  const size_t nameStart = word.find_last_of("\\/:");
  const std::string_view name =
      word.substr(nameStart == std::string_view::npos ? 0 : nameStart + 1);
  if (name.empty()) return std::nullopt;
  auto isFile = [&](const std::string& path) {
    const auto a = attributes(s, path);
    return a && (*a & kDirectoryAttribute) == 0;
  };
  const size_t dot = name.find('.');
  if (dot != std::string_view::npos) {
    const std::string extension = upper(name.substr(dot + 1));
    if (extension != "EXE" && extension != "BAT") return std::nullopt;
    std::string path(word);
    return isFile(path) ? std::optional(path) : std::nullopt;
  }
  for (const char* extension : {".EXE", ".BAT"}) {
    std::string path = std::string(word) + extension;
    if (isFile(path)) return path;
  }
  return std::nullopt;
}

void runProgramFile(Shell& s, std::string_view word, std::string_view tail, bool called) {
  const auto path = findProgramFile(s, word);
  if (!path) return printLine(s, kBadCommand);
  if (upper(*path).ends_with(".BAT")) {
    if (s.batchDepth > 0 && !called) {
      s.chainTo = *path;  // a batch started from a batch takes its place, as in DOS
      return;
    }
    if (s.batchDepth >= kMaxCallDepth) return printLine(s, "Batch files nested too deeply");
    return runBatch(s, *path);
  }
  switch (execute(s, *path, tail)) {
    case 0:
      return;
    case dos::error::kFileNotFound:
    case dos::error::kPathNotFound:
      return printLine(s, kBadCommand);
    case dos::error::kInsufficientMemory:
      return printLine(s, "Program too big to fit in memory");
    case dos::error::kInvalidFormat:
      return printLine(s, "Cannot run " + *path + ": not a program image of this PC");
    default:
      return printLine(s, "EXEC failure");
  }
}

struct Builtin {
  std::string_view name;
  void (*run)(Shell&, std::string_view);
};

void callCommand(Shell& s, std::string_view arguments);

// Longer names first, so that "CHDIR.." is not taken for "CD".
constexpr std::array<Builtin, 14> kBuiltins{{
    {"CHDIR", changeDirectoryCommand},
    {"MKDIR", makeDirectoryCommand},
    {"PAUSE", [](Shell& s, std::string_view) { pauseCommand(s); }},
    {"CALL", callCommand},
    {"ECHO", echoCommand},
    {"EXIT", [](Shell& s, std::string_view) { s.m.powerOffNow(); }},
    {"TYPE", typeCommand},
    {"MODE", modeCommand},
    {"CLS", [](Shell& s, std::string_view) { clearScreen(s); }},
    {"DIR", listDirectory},
    {"REM", [](Shell&, std::string_view) {}},
    {"VER", [](Shell& s, std::string_view) { print(s, "\r\nvornapc DOS Version 5.00\r\n"); }},
    {"CD", changeDirectoryCommand},
    {"MD", makeDirectoryCommand},
}};

// The built-in a line starts with, and where its arguments begin: "DIR /W", "CD..", "ECHO.".
const Builtin* findBuiltin(std::string_view word, size_t& argumentsAt) {
  const std::string up = upper(word);
  for (const Builtin& b : kBuiltins) {
    if (up == b.name) {
      argumentsAt = b.name.size();
      return &b;
    }
  }
  for (const Builtin& b : kBuiltins) {
    if (up.size() > b.name.size() && up.starts_with(b.name) &&
        (up[b.name.size()] == '.' || up[b.name.size()] == '\\')) {
      argumentsAt = b.name.size();
      return &b;
    }
  }
  return nullptr;
}

std::string_view skipBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  return s;
}

void executeCommand(Shell& s, std::string_view line, bool called) {
  // Only leading blanks go: trailing ones belong to a program's command tail.
  line = skipBlanks(line);
  if (!line.empty() && line.front() == '@') line = skipBlanks(line.substr(1));
  if (trim(line).empty()) return;
  size_t wordEnd = 0;
  while (wordEnd < line.size() && !endsWord(line[wordEnd])) ++wordEnd;
  const std::string_view word = line.substr(0, wordEnd);
  if (word.size() == 2 && word[1] == ':' && trim(line.substr(2)).empty()) {
    const std::string letter = upper(word.substr(0, 1));
    if (letter[0] < 'A' || letter[0] > 'Z' || !selectDrive(s, uint8_t(letter[0] - 'A'))) {
      printLine(s, "Invalid drive");
    }
    return;
  }
  size_t argumentsAt = 0;
  if (const Builtin* b = findBuiltin(word, argumentsAt)) return b->run(s, line.substr(argumentsAt));
  // The tail is everything after the name, from the blank that follows it.
  runProgramFile(s, word, line.substr(wordEnd), called);
}

void callCommand(Shell& s, std::string_view arguments) {
  executeCommand(s, arguments, true);
}
}  // namespace

void executeLine(Shell& s, std::string_view line) {
  executeCommand(s, line, false);
}

std::string promptText(Shell& s) {
  const uint8_t drive = currentDrive(s);
  const auto directory = currentDirectory(s, drive);
  return (directory ? *directory : std::string{char('A' + drive), ':', '\\'}) + ">";
}

}  // namespace machine::shell
