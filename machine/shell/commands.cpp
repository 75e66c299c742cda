/*
 * Turns a typed or batch line into action. executeLine splits it at pipes, runRedirected switches
 * standard input and output for each part, and executeCommand then changes drive, runs a built-in
 * or looks for a program file. A batch file either nests through runBatch or is left in chainTo
 * for the running batch to continue with. Failures are reported as printed messages, while a
 * program's exit code goes to errorLevel and a break to breakPending.
 */
#include "machine/shell/commands.h"

#include <algorithm>
#include <cstdio>

#include "machine/dos/errors.h"
#include "machine/machine.h"
#include "machine/shell/dos_calls.h"
#include "machine/shell/environment.h"
#include "machine/shell/text.h"

namespace machine::shell {
namespace {
constexpr uint8_t kDirectoryAttribute = 0x10;
constexpr std::string_view kBadCommand = "Bad command or file name";

// "DIR/W" splits into "DIR" and "/W". A dot or backslash does not end the word, so "CD.." arrives
// whole at findBuiltin, which separates it.
bool endsWord(char c) {
  return isBlank(c) || c == '/' || c == ',' || c == ';' || c == '=';
}

void changeDirectoryCommand(Shell& s, std::string_view arguments) {
  std::string_view path = trim(arguments);
  if (path.empty() || (path.size() == 2 && path[1] == ':')) {
    // Drives count from A as 0, so "D:" gives 3.
    const uint8_t drive = path.empty() ? currentDrive(s) : uint8_t(upper(path)[0] - 'A');
    const auto directory = currentDirectory(s, drive);
    printLine(s, directory ? *directory : "Invalid drive specification");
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

// The arguments start right after the name, delimiter included: "ECHO hi" passes " hi" and
// "ECHO.hi" passes ".hi". Blanks beyond the first are printed.
void echoCommand(Shell& s, std::string_view arguments) {
  if (arguments.empty() || (arguments.front() != '.' && trim(arguments).empty())) {
    return printLine(s, s.echo ? "ECHO is on" : "ECHO is off");
  }
  // One delimiter after ECHO goes; "ECHO." prints an empty line.
  const std::string_view text = arguments.substr(1);
  // After a dot the text is never a switch: "ECHO.ON" prints ON and leaves the echo state alone.
  if (arguments.front() != '.') {
    const std::string word = upper(trim(text));
    if (word == "ON" || word == "OFF") {
      s.echo = word == "ON";
      return;
    }
  }
  printLine(s, text);
}

void pauseCommand(Shell& s, std::string_view) {
  print(s, "Press any key to continue . . .");
  // Through DOS, so that Ctrl+C here stops a batch as it does everywhere.
  Regs r;
  // DOS function 08h reads a key without echoing it and checks for Ctrl+C.
  r.setAh(0x08);
  dos(s, r);
  print(s, "\r\n");
}

// False for a directory as well as for a missing name, so a directory called GAME.EXE does not end
// the program search.
bool isFile(Shell& s, const std::string& path) {
  const auto a = attributes(s, path);
  return a && (*a & kDirectoryAttribute) == 0;
}

// NAME.COM, NAME.EXE, NAME.BAT in `directory` (with its trailing backslash, or empty).
std::optional<std::string> programIn(Shell& s, const std::string& directory,
                                     std::string_view name) {
  // With an extension given, only that exact file is tried, and only if it is of a runnable kind.
  // Without one, COM wins over EXE and EXE over BAT in the same directory.
  const size_t dot = name.find('.');
  if (dot != std::string_view::npos) {
    const std::string extension = upper(name.substr(dot + 1));
    if (extension != "COM" && extension != "EXE" && extension != "BAT") return std::nullopt;
    const std::string path = directory + std::string(name);
    return isFile(s, path) ? std::optional(path) : std::nullopt;
  }
  for (const char* extension : {".COM", ".EXE", ".BAT"}) {
    std::string path = directory + std::string(name) + extension;
    if (isFile(s, path)) return path;
  }
  return std::nullopt;
}

// The program file a command names: in the current directory, then along PATH unless the
// command gives a drive or directory of its own.
std::optional<std::string> findProgramFile(Shell& s, std::string_view word) {
  if (word.find_first_of("*?") != std::string_view::npos) return std::nullopt;
  const size_t nameStart = word.find_last_of("\\/:");
  const std::string_view name =
      word.substr(nameStart == std::string_view::npos ? 0 : nameStart + 1);
  if (name.empty()) return std::nullopt;
  // Keeps the separator, so that programIn can simply append: "C:\BIN\GAME" gives "C:\BIN\" and
  // "GAME". It is empty for a bare name, which makes the first search use the current directory.
  const std::string given(word.substr(0, word.size() - name.size()));
  if (auto found = programIn(s, given, name)) return found;
  if (!given.empty()) return std::nullopt;
  const std::string path = environmentValue(s, "PATH").value_or("");
  size_t from = 0;
  // The last entry sets from to size + 1, which ends the loop. Since from moves on before the
  // empty check, entries such as the middle one in "A:\;;B:\" are skipped without stalling.
  while (from <= path.size()) {
    size_t end = path.find(';', from);
    if (end == std::string::npos) end = path.size();
    std::string directory(trim(std::string_view(path).substr(from, end - from)));
    from = end + 1;
    if (directory.empty()) continue;
    if (directory.back() != '\\' && directory.back() != ':') directory += '\\';
    if (auto found = programIn(s, directory, name)) return found;
  }
  return std::nullopt;
}

void runProgramFile(Shell& s, std::string_view word, std::string_view tail, bool called) {
  const auto path = findProgramFile(s, word);
  if (!path) return printLine(s, kBadCommand);
  if (upper(*path).ends_with(".BAT")) {
    std::vector<std::string> arguments = splitArguments(tail);
    // Argument 0 is the command word as typed, which is what %0 expands to.
    arguments.insert(arguments.begin(), std::string(word));
    // Only a note is left here: runBatch picks up chainTo once the current line has finished and
    // goes on in the new file at offset 0. CALL sets called and so avoids this.
    if (s.batchDepth() > 0 && !called) {
      // A batch started from a batch takes its place, as in DOS.
      s.chainTo = BatchFile{*path, std::move(arguments), 0, 0};
      return;
    }
    // Each nested CALL of a batch adds another runBatch to the host's stack, so the depth has to
    // be bounded.
    if (s.batchDepth() >= size_t(kMaxCallDepth))
      return printLine(s, "Batch files nested too deeply");
    return runBatch(s, *path, std::move(arguments));
  }
  switch (execute(s, *path, tail)) {
    case 0: {
      // The low byte is the exit code that IF ERRORLEVEL tests, the high byte how the program
      // ended. 0x0103 stores 3 and, inside a batch, sets breakPending, so that batchBroken asks
      // whether to stop.
      const uint16_t code = returnCode(s);
      s.errorLevel = uint8_t(code);
      if ((code >> 8) == 1 && s.batchDepth() > 0) s.breakPending = true;
      return;
    }
    case dos::error::kFileNotFound:
    case dos::error::kPathNotFound:
      return printLine(s, kBadCommand);
    case dos::error::kAccessDenied:
      return printLine(s, "Access denied");
    case dos::error::kInsufficientMemory:
      return printLine(s, "Program too big to fit in memory");
    case dos::error::kInvalidFormat:
      return printLine(s, "Cannot run " + *path + ": not a program image of this PC");
    default:
      return printLine(s, "EXEC failure");
  }
}

// The name must be in upper case, since findBuiltin compares it with the upper-cased word. The
// function receives the rest of the line from directly behind the name.
struct Builtin {
  std::string_view name;
  void (*run)(Shell&, std::string_view);
};

// Goes through executeCommand again, so CALL also accepts built-ins and programs; called matters
// only for a batch file, which then returns to its caller.
void callCommand(Shell& s, std::string_view arguments) {
  executeCommand(s, arguments, true);
}

void verCommand(Shell& s, std::string_view) {
  print(s, "\r\nvornapc DOS Version 5.00\r\n");
}

// One entry a line, so that commands added in other files merge without conflicts.
const Builtin kBuiltins[] = {
    {"ATTRIB", attribCommand},
    {"CALL", callCommand},
    {"CD", changeDirectoryCommand},
    {"CHDIR", changeDirectoryCommand},
    {"CLS", [](Shell& s, std::string_view) { clearScreen(s); }},
    {"COPY", copyCommand},
    {"DATE", dateCommand},
    {"DEL", deleteCommand},
    {"DIR", listDirectory},
    {"ECHO", echoCommand},
    {"ERASE", deleteCommand},
    {"EXIT", [](Shell& s, std::string_view) { s.m.powerOffNow(); }},
    {"FOR", forCommand},
    {"GOTO", gotoCommand},
    {"IF", ifCommand},
    {"MD", makeDirectoryCommand},
    {"MEM", memCommand},
    {"MKDIR", makeDirectoryCommand},
    {"MODE", modeCommand},
    {"MORE", moreCommand},
    {"PATH", pathCommand},
    {"PAUSE", pauseCommand},
    {"PROMPT", promptCommand},
    {"RD", removeDirectoryCommand},
    {"REM", [](Shell&, std::string_view) {}},
    {"REN", renameCommand},
    {"RENAME", renameCommand},
    {"RMDIR", removeDirectoryCommand},
    {"SET", setCommand},
    {"SHIFT", shiftCommand},
    {"TIME", timeCommand},
    {"TYPE", typeCommand},
    {"VER", verCommand},
};

// The built-in a line starts with, and where its arguments begin: "DIR /W", "CD..", "ECHO.".
const Builtin* findBuiltin(std::string_view word, size_t& argumentsAt) {
  // An exact name is tried before the prefixes. For "CD\VORNA" the second pass finds CD because a
  // backslash follows it, and argumentsAt becomes 2, leaving "\VORNA". When nothing fits,
  // argumentsAt is left untouched.
  const std::string up = upper(word);
  for (const Builtin& b : kBuiltins) {
    if (up == b.name) {
      argumentsAt = b.name.size();
      return &b;
    }
  }
  // The longest name that fits, so that "CHDIR.." is not taken for "CD".
  const Builtin* best = nullptr;
  for (const Builtin& b : kBuiltins) {
    if (up.size() > b.name.size() && up.starts_with(b.name) &&
        (up[b.name.size()] == '.' || up[b.name.size()] == '\\') &&
        (best == nullptr || b.name.size() > best->name.size())) {
      best = &b;
    }
  }
  if (best != nullptr) argumentsAt = best->name.size();
  return best;
}

std::string_view skipBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  return s;
}

// What a command's redirection asks for.
struct Redirects {
  std::string command;  // the line without them
  std::string input, output;
  bool append = false;
  bool bad = false;  // a redirection without a file name
};

// Cuts redirections out wherever they stand: "SORT >>LOG /R" gives the command "SORT  /R", output
// "LOG" and append set. Inside double quotes both signs are ordinary text, and the quotes stay in
// the command.
Redirects takeRedirects(std::string_view line) {
  Redirects r;
  bool quoted = false;
  for (size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == '"') quoted = !quoted;
    if (quoted || (c != '>' && c != '<')) {
      r.command.push_back(c);
      ++i;
      continue;
    }
    bool append = false;
    ++i;
    if (c == '>' && i < line.size() && line[i] == '>') {
      append = true;
      ++i;
    }
    while (i < line.size() && isBlank(line[i])) ++i;
    std::string name;
    while (i < line.size() && !isBlank(line[i]) && line[i] != '<' && line[i] != '>') {
      name.push_back(line[i++]);
    }
    // Reached by "DIR >" and by "DIR > <X", where another sign comes before a name.
    if (name.empty()) r.bad = true;
    if (c == '<') {
      r.input = name;
    } else {
      // The last redirection of a kind wins, append flag included: with ">>A >B" only B is
      // written, from its start.
      r.output = name;
      r.append = append;
    }
  }
  return r;
}

// Standard input and output switched to files for one command, and back afterwards.
class Redirection {
 public:
  explicit Redirection(Shell& s) : s_(s) {}
  // A copy would restore and close the same saved handles a second time.
  Redirection(const Redirection&) = delete;
  Redirection& operator=(const Redirection&) = delete;
  // Runs on every way out of runRedirected, an exception passing through included, so the next
  // command finds the usual standard handles.
  ~Redirection() {
    restore(savedOutput_, 1);
    restore(savedInput_, 0);
  }
  // An empty path means nothing was asked for, which counts as success.
  bool input(const std::string& path) {
    if (path.empty()) return true;
    const auto handle = openToRead(s_, path);
    if (!handle) {
      printLine(s_, "File not found");
      return false;
    }
    switchTo(*handle, 0, savedInput_);
    return true;
  }
  bool output(const std::string& path, bool append) {
    if (path.empty()) return true;
    Result r;
    // Append opens the existing file for writing and moves to its end. Only "file not found" falls
    // through to creating it; another error, such as access denied, is reported and not retried as
    // a create.
    if (append) {
      r = openFile(s_, path, 1);
      if (r.error == 0) seekToEnd(s_, r.value);
    }
    if (!append || r.error == dos::error::kFileNotFound) r = createFile(s_, path);
    if (r.error != 0) {
      printLine(s_, r.error == dos::error::kAccessDenied ? "Access denied" : "File creation error");
      return false;
    }
    switchTo(r.value, 1, savedOutput_);
    return true;
  }

 private:
  static constexpr int kNone = -1;
  // Saves a duplicate of the standard handle, points the standard handle at the file, then closes
  // the file's first handle, which is no longer needed because the standard one keeps the file
  // open. The test on saved keeps a second switch from overwriting the original.
  void switchTo(uint16_t handle, uint16_t standard, int& saved) {
    if (saved == kNone) {
      const auto copy = duplicateHandle(s_, standard);
      if (copy) saved = *copy;
    }
    forceDuplicate(s_, handle, standard);
    closeHandle(s_, handle);
  }
  void restore(int& saved, uint16_t standard) {
    if (saved == kNone) return;
    forceDuplicate(s_, uint16_t(saved), standard);
    closeHandle(s_, uint16_t(saved));
    saved = kNone;
  }
  Shell& s_;
  int savedInput_ = kNone, savedOutput_ = kNone;
};

// A pipe takes precedence over the part's own redirection: in "DIR >X | MORE" the listing goes to
// the pipe's file and X is not created.
void runRedirected(Shell& s, std::string_view part, const std::string& pipeIn,
                   const std::string& pipeOut) {
  Redirects r = takeRedirects(part);
  if (r.bad) return printLine(s, "Syntax error");
  Redirection redirection(s);
  // Input is switched first, so "File not found" still goes to the previous output and no output
  // file is created or emptied for a command that won't run.
  if (!redirection.input(pipeIn.empty() ? r.input : pipeIn)) return;
  if (!redirection.output(pipeOut.empty() ? r.output : pipeOut, pipeOut.empty() && r.append)) {
    return;
  }
  executeCommand(s, r.command, false);
}

// Returns at least one part, an empty one for an empty line. "A||B" gives an empty middle part,
// which executeLine rejects.
std::vector<std::string> splitPipes(std::string_view line) {
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == '|' && !quoted) {
      parts.emplace_back();
    } else {
      parts.back().push_back(c);
    }
  }
  return parts;
}

// A free name for a pipe's intermediate file: in TEMP when it is set, else in the root of the
// current drive.
std::string pipeFileName(Shell& s, const std::vector<std::string>& taken) {
  // Names are chosen before any of the files exist, so the disk check alone would give the same
  // name twice; taken rules out those already handed out. An empty result means all 9999 names are
  // in use.
  std::string directory = environmentValue(s, "TEMP").value_or("");
  if (directory.empty()) directory = std::string{char('A' + currentDrive(s)), ':', '\\'};
  if (directory.back() != '\\' && directory.back() != ':') directory += '\\';
  for (unsigned n = 1; n < 10000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "PIPE%04u.$$$", n);
    const std::string path = directory + name;
    if (!attributes(s, path) && std::find(taken.begin(), taken.end(), path) == taken.end()) {
      return path;
    }
  }
  return {};
}
}  // namespace

// Separators in a row count as one, and quotes protect them but stay in the word: A,,"B C"=D gives
// A, "B C" and D. A slash does not separate here, unlike in endsWord.
std::vector<std::string> splitArguments(std::string_view tail) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  for (const char c : tail) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (isBlank(c) || c == ',' || c == ';' || c == '=')) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Accepts either case and ignores other keys without echoing them, so it returns only on a Y or N.
bool askYesNo(Shell& s, std::string_view question) {
  print(s, question);
  for (;;) {
    const char c = char(upper(std::string(1, char(readKey(s))))[0]);
    if (c == 'Y' || c == 'N') {
      print(s, std::string(1, c) + "\r\n");
      return c == 'Y';
    }
  }
}

void executeCommand(Shell& s, std::string_view line, bool called) {
  // Only leading blanks go: trailing ones belong to a program's command tail.
  line = skipBlanks(line);
  if (!line.empty() && line.front() == '@') line = skipBlanks(line.substr(1));
  if (trim(line).empty()) return;
  size_t wordEnd = 0;
  while (wordEnd < line.size() && !endsWord(line[wordEnd])) ++wordEnd;
  const std::string_view word = line.substr(0, wordEnd);
  // Only a bare "D:" changes drive. With more text behind it the line goes on to the command
  // search.
  if (word.size() == 2 && word[1] == ':' && trim(line.substr(2)).empty()) {
    const std::string letter = upper(word.substr(0, 1));
    // The letter is checked before the subtraction, which would wrap in uint8_t for characters
    // below 'A'.
    if (letter[0] < 'A' || letter[0] > 'Z' || !selectDrive(s, uint8_t(letter[0] - 'A'))) {
      printLine(s, "Invalid drive specification");
    }
    return;
  }
  size_t argumentsAt = 0;
  // Built-ins come before files on disk. The word starts at the front of the line, so an offset
  // into the word is also valid for the line.
  if (const Builtin* b = findBuiltin(word, argumentsAt)) return b->run(s, line.substr(argumentsAt));
  // The tail is everything after the name, from the blank that follows it.
  runProgramFile(s, word, line.substr(wordEnd), called);
}

void executeLine(Shell& s, std::string_view line) {
  const std::vector<std::string> parts = splitPipes(line);
  if (parts.size() == 1) return runRedirected(s, parts[0], "", "");
  for (const std::string& part : parts) {
    // All parts are checked before the first one runs, so "DEL X |" deletes nothing.
    if (trim(part).empty()) return printLine(s, "Syntax error");
  }
  // A pipe runs its commands one after another through intermediate files, as DOS does.
  std::vector<std::string> files;
  // One file joins each neighbouring pair, so three commands need two files.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    files.push_back(pipeFileName(s, files));
    if (files.back().empty()) return printLine(s, "Intermediate file error during pipe");
  }
  // Deletes the files on every way out, exceptions included. It holds files by reference and is
  // declared after it, so it is destroyed while the list still exists.
  struct Cleanup {
    Shell& s;
    std::vector<std::string>& files;
    ~Cleanup() {
      for (const std::string& f : files) deleteFile(s, f);
    }
  } cleanup{s, files};
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i + 1 < parts.size()) {
      // Creating the file up front means the next command finds an empty input even when this one
      // fails before its output is switched, for example on a missing input file.
      const Result made = createFile(s, files[i]);
      if (made.error != 0) return printLine(s, "Intermediate file error during pipe");
      closeHandle(s, made.value);
    }
    // For "A | B | C", A writes files[0], B reads it and writes files[1], and C reads files[1].
    // The outer ends keep their own redirections.
    runRedirected(s, parts[i], i > 0 ? files[i - 1] : "", i + 1 < parts.size() ? files[i] : "");
    if (s.stopBatches) return;
  }
}

std::string promptText(Shell& s) {
  const std::string format = environmentValue(s, "PROMPT").value_or("$P$G");
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    // A $ at the very end has no code after it and is shown as it is.
    if (format[i] != '$' || i + 1 == format.size()) {
      out.push_back(format[i]);
      continue;
    }
    const char code = char(upper(std::string(1, format[++i]))[0]);
    switch (code) {
      case 'P': {
        const uint8_t drive = currentDrive(s);
        const auto directory = currentDirectory(s, drive);
        // When the directory can't be read, the drive's root stands in, so the prompt still names
        // the drive.
        out += directory ? *directory : std::string{char('A' + drive), ':', '\\'};
        break;
      }
      case 'N':
        out.push_back(char('A' + currentDrive(s)));
        break;
      case 'G':
        out.push_back('>');
        break;
      case 'L':
        out.push_back('<');
        break;
      case 'B':
        out.push_back('|');
        break;
      case 'Q':
        out.push_back('=');
        break;
      case '$':
        out.push_back('$');
        break;
      case '_':
        out += "\r\n";
        break;
      case 'E':
        out.push_back('\x1B');
        break;
      case 'H':
        // Steps back, overwrites the character with a blank and steps back again.
        out += "\b \b";
        break;
      case 'V':
        out += "vornapc DOS Version 5.00";
        break;
      case 'T':
      case 'D': {
        Regs r;
        // DOS functions 2Ch (time) and 2Ah (date). For the time, CX = 0E05h and DX = 0709h show as
        // 14:05:07.09. For the date, AL is the weekday from Sunday = 0, and the modulo keeps it
        // inside kDays.
        r.setAh(code == 'T' ? 0x2C : 0x2A);
        r = dos(s, r);
        char text[32];
        static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        if (code == 'T') {
          std::snprintf(text, sizeof text, "%2u:%02u:%02u.%02u", r.ch(), r.cl(), r.dh(), r.dl());
        } else {
          std::snprintf(text, sizeof text, "%s %02u-%02u-%04u", kDays[r.al() % 7], r.dh(), r.dl(),
                        r.cx);
        }
        out += text;
        break;
      }
      default:
        break;  // other characters after $ show nothing, as in DOS
    }
  }
  return out;
}

uint16_t stackSegment(const Shell& s) {
  return s.m.cpu().ss;
}
uint16_t stackPointer(const Shell& s) {
  return s.m.cpu().sp;
}
// Puts back an SS:SP pair read earlier through the two functions above. Both halves belong to one
// address, so they must come from the same moment.
void restoreStack(Shell& s, uint16_t ss, uint16_t sp) {
  s.m.cpu().ss = ss;
  s.m.cpu().sp = sp;
  s.m.sti();
}

}  // namespace machine::shell
