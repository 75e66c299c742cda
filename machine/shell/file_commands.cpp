// COPY, DEL, REN, RD, ATTRIB, TYPE and MORE: every file reached through DOS calls, so every
// path stays inside its drive.
#include <cstdio>

#include "machine/dos/errors.h"
#include "machine/dos/names.h"
#include "machine/machine.h"
#include "machine/shell/commands.h"
#include "machine/shell/dos_calls.h"
#include "machine/shell/environment.h"
#include "machine/shell/line_editor.h"
#include "machine/shell/text.h"

namespace machine::shell {
namespace {
constexpr uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kDirectory = 0x10,
                  kArchive = 0x20;
constexpr char kEndOfFile = 0x1A;

bool isSwitch(std::string_view word) {
  return !word.empty() && word.front() == '/';
}

bool hasWildcards(std::string_view path) {
  return path.find_first_of("*?") != std::string_view::npos;
}

// "C:\VORNA\" of "C:\VORNA\*.EXE", "A:" of "A:GO.BAT", "" of "GO.BAT".
std::string directoryPart(std::string_view path) {
  // The separator stays on the directory, so a file name can be appended to the result as it is.
  const size_t at = path.find_last_of("\\/:");
  return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

// Together with directoryPart this splits a path without loss. It is empty when the path ends in a
// separator or a drive colon.
std::string namePart(std::string_view path) {
  return std::string(path.substr(directoryPart(path).size()));
}

// An empty path is the current directory, which is how COPY without a target ends up there. A path
// that ends in a separator or colon, and the names "." and "..", count as directories without
// asking DOS whether they exist, so a missing one shows only when a later call on it fails.
bool isDirectory(Shell& s, std::string_view path) {
  if (path.empty()) return true;
  const char last = path.back();
  if (last == '\\' || last == '/' || last == ':') return true;
  const std::string name = namePart(path);
  if (name == "." || name == "..") return true;
  const auto a = attributes(s, path);
  return a && (*a & kDirectory);
}

// No backslash goes after a colon: "A:" and "GO.BAT" give "A:GO.BAT", in the drive's current
// directory, where "A:\GO.BAT" would mean the root. An empty directory gives the bare name.
std::string inDirectory(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '\\' && path.back() != '/' && path.back() != ':') {
    path += '\\';
  }
  return path + std::string(name);
}

// A directory given whole stands for all its files.
std::string filesPattern(Shell& s, std::string_view path) {
  if (isDirectory(s, path)) return inDirectory(path, "*.*");
  return std::string(path);
}

// The name a wildcard target gives a file: '?' keeps the file's character, '*' the rest of
// its name or extension ("*.BAK" for GO.BAT is GO.BAK).
std::string mapName(std::string_view name, std::string_view pattern) {
  // Base and extension are mapped apart, so a '*' in the base never reaches into the extension.
  auto split = [](std::string_view n) {
    const size_t dot = n.find('.');
    if (dot == std::string_view::npos) return std::pair{n, std::string_view()};
    return std::pair{n.substr(0, dot), n.substr(dot + 1)};
  };
  auto mapPart = [](std::string_view source, std::string_view p) {
    std::string out;
    for (size_t i = 0; i < p.size(); ++i) {
      // '*' takes the source from the same position on, not from its start: "A*" for GO gives AO.
      // What follows the '*' in this part of the pattern is ignored.
      if (p[i] == '*') {
        if (i < source.size()) out += source.substr(i);
        break;
      }
      if (p[i] == '?') {
        if (i < source.size()) out.push_back(source[i]);
      } else {
        out.push_back(p[i]);
      }
    }
    return out;
  };
  const auto [base, extension] = split(name);
  const auto [patternBase, patternExtension] = split(pattern);
  const std::string mappedBase = mapPart(base, patternBase);
  const std::string mappedExtension = mapPart(extension, patternExtension);
  // With no extension left the dot goes too: GO.BAT mapped by "*" becomes GO, while "*.*" keeps
  // GO.BAT.
  return mappedExtension.empty() ? mappedBase : mappedBase + "." + mappedExtension;
}

// Names of the files matching a pattern (read first, so that changing them cannot disturb the
// search).
std::vector<std::string> matchingFiles(Shell& s, std::string_view pattern, uint16_t attributes) {
  std::vector<std::string> names;
  for (auto e = findFirst(s, pattern, attributes); e; e = findNext(s)) {
    // Directories are dropped here whatever the search mask lets through, so callers get names of
    // files only.
    if (!(e->attributes & kDirectory)) names.push_back(e->name);
  }
  return names;
}

bool matchesEverything(std::string_view name) {
  if (name.empty()) return true;
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  auto wild = [](std::string_view part, size_t width) {
    if (part.empty()) return false;
    if (part.front() == '*') return true;
    return part.size() >= width && part.find_first_not_of('?') == std::string_view::npos;
  };
  return wild(base, 8) && (dot == std::string_view::npos ? base == "*" : wild(extension, 3));
}

// The two open failures concern one file, and COPY goes on with the next; a full disk ends the
// whole command.
enum class CopyResult { kCopied, kSourceFailed, kTargetFailed, kDiskFull };

// Copies through the shell's I/O buffer in guest memory. `error` is set only when one of the files
// cannot be opened or created. With `append` the target must already exist, and it is kept even
// when the disk fills, since it holds what earlier sources put there.
CopyResult copyFile(Shell& s, const std::string& from, const std::string& to, bool append,
                    uint16_t& error) {
  const Result source = openFile(s, from, 0);
  // The source is opened before the target is touched, so a source that cannot be read leaves an
  // existing target as it was.
  if (source.error != 0) {
    error = source.error;
    return CopyResult::kSourceFailed;
  }
  Result target;
  if (append) {
    target = openFile(s, to, 1);
    if (target.error == 0) seekToEnd(s, target.value);
  } else {
    target = createFile(s, to);
  }
  if (target.error != 0) {
    closeHandle(s, source.value);
    error = target.error;
    return CopyResult::kTargetFailed;
  }
  CopyResult result = CopyResult::kCopied;
  for (;;) {
    const uint16_t got = readToBuffer(s, source.value, buffer::kIoBytes);
    if (got == 0) break;
    // DOS reports a full disk as a write shorter than asked for, not as an error, so the count is
    // what has to be compared.
    if (writeFromBuffer(s, target.value, got) < got) {
      result = CopyResult::kDiskFull;
      break;
    }
  }
  closeHandle(s, source.value);
  closeHandle(s, target.value);
  // A file the disk had no room for is not left half written.
  if (result == CopyResult::kDiskFull && !append) deleteFile(s, to);
  return result;
}

std::string copiedLine(unsigned count) {
  char text[48];
  std::snprintf(text, sizeof text, "%9u file(s) copied", count);
  return text;
}

// Y, N or A for "Overwrite X (Yes/No/All)?"
char askOverwrite(Shell& s, const std::string& name) {
  print(s, "Overwrite " + name + " (Yes/No/All)?");
  for (;;) {
    // The cast keeps the low byte of readKey, the character, and drops the scan code. Keys other
    // than the three letters are passed over without an echo.
    const char c = char(upper(std::string(1, char(readKey(s))))[0]);
    if (c == 'Y' || c == 'N' || c == 'A') {
      print(s, std::string(1, c) + "\r\n");
      return c;
    }
  }
}
// Lines typed at the keyboard, each with CR LF, up to the Ctrl+Z (or F6) that ends them; each
// line goes to `take` once Enter ends it. False when Ctrl+C ended the typing.
template <typename Take>
bool readTypedLines(Shell& s, Take take) {
  for (;;) {
    const std::string line = readLine(s);
    // Checked before the line is used, so that what was typed when Ctrl+C came is not passed on.
    if (s.breakPending) return false;
    const size_t end = line.find(kEndOfFile);
    if (end != std::string::npos) {
      // The text before Ctrl+Z goes out without CR LF, since Enter there ended the input and not a
      // line of it.
      take(line.substr(0, end));
      return true;
    }
    take(line + "\r\n");
  }
}

// A question answered with a typed line (Y or N, then Enter), which DEL *.* asks where the
// per-file questions take one key. Anything else, an empty line too, asks again; blanks around
// the letter do not count. Ctrl+C is a no.
bool confirmedByLine(Shell& s, std::string_view question) {
  for (;;) {
    print(s, question);
    const std::string answer = upper(trim(readLine(s)));
    // This must come before the answer is looked at: with a break pending, going round again would
    // repeat the question instead of taking the break as a no.
    if (s.breakPending) return false;
    if (answer == "Y" || answer == "N") return answer == "Y";
  }
}

// COPY CON FILE: lines typed at the keyboard until Ctrl+Z (or F6) and Enter.
void copyFromConsole(Shell& s, const std::string& to) {
  // The file is created before typing starts, so a name that cannot be used is reported at once.
  // No overwrite question comes on this path, because copyCommand hands over before its own loop.
  const Result target = createFile(s, to);
  if (target.error != 0) {
    printLine(s, "Access denied");
    return printLine(s, copiedLine(0));
  }
  bool full = false;
  for (;;) {
    const std::string line = readLine(s);
    if (s.breakPending) break;
    const size_t end = line.find(kEndOfFile);
    const std::string text = end == std::string::npos ? line + "\r\n" : line.substr(0, end);
    s.m.memory().copyIn(s.at(buffer::kIo), text.data(), text.size());
    // Ctrl+Z at the start of a line gives an empty text; 0 < 0 is false, so that is not mistaken
    // for a full disk.
    if (writeFromBuffer(s, target.value, uint16_t(text.size())) < text.size()) full = true;
    if (end != std::string::npos || full) break;
  }
  // Closed on every way out of the loop, and before the file may be deleted by name below.
  closeHandle(s, target.value);
  // Ctrl+C or a full disk leaves no half-made file.
  if (s.breakPending || full) {
    deleteFile(s, to);
    if (full) printLine(s, "Insufficient disk space");
    // No count is shown after Ctrl+C. breakPending stays set, so a running batch file can still
    // ask whether to end.
    if (s.breakPending) return;
    return printLine(s, copiedLine(0));
  }
  printLine(s, copiedLine(1));
}
}  // namespace

// Settles the options, lists the source files, then works out a target name for each and copies
// them one by one. The list is complete before the first write, so files that COPY itself creates
// are not picked up as sources.
void copyCommand(Shell& s, std::string_view arguments) {
  std::vector<std::string> paths;
  // DOS 6.2: overwriting asks at the prompt; /Y (or COPYCMD=/Y) does not, nor do batch files.
  bool confirm = s.batchDepth() == 0;
  // The order gives the precedence: the batch default, then COPYCMD, then the switches on the
  // line, where the last one wins. In a batch file with COPYCMD=/-Y, COPY asks, unless the line
  // says /Y. If COPYCMD holds both forms, /-Y wins in either order.
  const std::string copycmd = upper(environmentValue(s, "COPYCMD").value_or(""));
  if (copycmd.find("/Y") != std::string::npos) confirm = false;
  if (copycmd.find("/-Y") != std::string::npos) confirm = true;
  for (const std::string& word : splitArguments(arguments)) {
    const std::string up = upper(word);
    if (up == "/Y") {
      confirm = false;
    } else if (up == "/-Y") {
      confirm = true;
    } else if (up == "/A" || up == "/B" || up == "/V") {
      // Accepted without effect: copyFile moves the bytes unchanged in any case.
      continue;
    } else if (isSwitch(word)) {
      return printLine(s, "Invalid switch - " + word);
    } else {
      paths.push_back(word);
    }
  }
  if (paths.empty()) return printLine(s, "Required parameter missing");
  if (paths.size() > 2) return printLine(s, "Too many parameters - " + paths[2]);
  if (upper(paths[0]) == "CON" || upper(paths[0]) == "CON:") {
    if (paths.size() < 2) return printLine(s, "Required parameter missing");
    return copyFromConsole(s, paths[1]);
  }
  const std::string source = filesPattern(s, paths[0]);
  const std::string target = paths.size() > 1 ? paths[1] : "";
  // Tested after filesPattern, so a source that is a directory counts as wild as well: C:\VORNA
  // has become C:\VORNA\*.* by now.
  const bool wild = hasWildcards(source);
  const std::string sourceDirectory = directoryPart(source);
  // A search mask of 0 leaves out hidden and system files, as DOS searches do.
  const std::vector<std::string> names = matchingFiles(s, source, 0x00);
  if (names.empty()) {
    printLine(s, "File not found - " + paths[0]);
    return printLine(s, copiedLine(0));
  }
  // Asked once, before anything is copied, so that the answer holds for the whole list.
  const bool targetIsDirectory = isDirectory(s, target);
  const bool targetWild = hasWildcards(target);
  // Several files onto one file name join into it, as DOS does; onto a device (NUL, PRN)
  // each goes on its own and counts.
  const auto targetComponent = dos::parseComponent(namePart(target));
  const bool targetIsDevice = targetComponent && dos::isDeviceName(*targetComponent);
  // COPY *.TXT ALL.TXT joins, even if only one file matches. COPY *.TXT *.BAK and a copy into a
  // directory give each source a target of its own.
  const bool join = wild && !targetIsDirectory && !targetWild && !targetIsDevice;
  unsigned copied = 0;
  bool first = true;
  for (const std::string& name : names) {
    pollBreak(s);
    const std::string from = sourceDirectory + name;
    std::string to = target;
    if (targetIsDirectory) to = inDirectory(target, name);
    // The source name fills the wildcards: GO.EXE copied to A:*.BAK goes to A:GO.BAK.
    if (targetWild) to = directoryPart(target) + mapName(name, namePart(target));
    if (wild) printLine(s, from);
    // Full names are compared so that two spellings of one file, such as GO.BAT and
    // C:\VORNA\GO.BAT, are recognised. Creating the target would empty the source before it was
    // read. If either name cannot be resolved, the copy goes ahead and its own calls report the
    // error.
    const auto fromFull = trueName(s, from), toFull = trueName(s, to);
    if (fromFull && toFull && upper(*fromFull) == upper(*toFull)) {
      printLine(s, "File cannot be copied onto itself");
      continue;
    }
    // `first` changes only after a copy succeeds. If the first source cannot be opened, the next
    // one still creates the target afresh instead of adding to an old file of that name.
    const bool append = join && !first;
    // Appending needs no question, since this command wrote the target itself. Otherwise the
    // question comes only if the target exists, and the answer A ends the questions for the rest
    // of the list.
    if (!append && confirm && attributes(s, to)) {
      const char answer = askOverwrite(s, to);
      if (answer == 'N') continue;
      if (answer == 'A') confirm = false;
    }
    uint16_t error = 0;
    switch (copyFile(s, from, to, append, error)) {
      case CopyResult::kCopied:
        // A join counts as one file however many sources go into it: five files joined show 1,
        // five copied apart show 5.
        if (!join || first) ++copied;
        first = false;
        continue;
      case CopyResult::kSourceFailed:
        printLine(s, error == dos::error::kAccessDenied ? "Access denied" : "File not found");
        continue;
      case CopyResult::kTargetFailed:
        printLine(s, error == dos::error::kPathNotFound ? "Invalid directory" : "Access denied");
        continue;
      case CopyResult::kDiskFull:
        printLine(s, "Insufficient disk space");
        break;
    }
    // Reached only from the full-disk case: the other cases `continue` the loop, while the `break`
    // above leaves just the switch.
    break;
  }
  printLine(s, copiedLine(copied));
}

void deleteCommand(Shell& s, std::string_view arguments) {
  std::vector<std::string> paths;
  bool ask = false;
  for (const std::string& word : splitArguments(arguments)) {
    if (upper(word) == "/P") {
      ask = true;
      continue;
    }
    if (isSwitch(word)) return printLine(s, "Invalid switch - " + word);
    paths.push_back(word);
  }
  if (paths.empty()) return printLine(s, "Required parameter missing");
  if (paths.size() > 1) return printLine(s, "Too many parameters - " + paths[1]);
  const std::string pattern = filesPattern(s, paths[0]);
  // Judged on the expanded pattern, so DEL C:\VORNA asks just as DEL C:\VORNA\*.* does. With /P
  // each file gets its own question, which makes this one needless.
  if (!ask && matchesEverything(namePart(pattern))) {
    printLine(s, "All files in directory will be deleted!");
    if (!confirmedByLine(s, "Are you sure (Y/N)?")) return;
  }
  const std::vector<std::string> names = matchingFiles(s, pattern, 0x00);
  if (names.empty()) return printLine(s, "File not found");
  const std::string directory = directoryPart(pattern);
  for (const std::string& name : names) {
    // A Ctrl+C noticed here throws out of the command between two files; those already deleted
    // stay deleted.
    pollBreak(s);
    if (ask && !askYesNo(s, directory + name + ",    Delete (Y/N)?")) continue;
    // One file that cannot be deleted does not stop the rest.
    if (deleteFile(s, directory + name) != 0) printLine(s, "Access denied - " + name);
  }
}

void renameCommand(Shell& s, std::string_view arguments) {
  const std::vector<std::string> words = splitArguments(arguments);
  if (words.size() < 2) return printLine(s, "Required parameter missing");
  if (words.size() > 2) return printLine(s, "Too many parameters - " + words[2]);
  // The new name is a name only: REN never moves a file.
  if (!directoryPart(words[1]).empty()) return printLine(s, "Invalid parameter");
  const std::string directory = directoryPart(words[0]);
  const std::vector<std::string> names = matchingFiles(s, words[0], 0x00);
  if (names.empty()) return printLine(s, "Duplicate file name or file not found");
  for (const std::string& name : names) {
    // The old directory is put before the mapped name, so the file stays where it is: REN
    // C:\VORNA\*.TXT *.BAK turns A.TXT into C:\VORNA\A.BAK.
    const uint16_t error = renameFile(s, directory + name, directory + mapName(name, words[1]));
    // Access denied can also mean that the new name is taken. Looking for a file of that name
    // tells the two apart: if there is one, the message below about a duplicate is the right one.
    if (error == dos::error::kAccessDenied && !attributes(s, directory + mapName(name, words[1]))) {
      printLine(s, "Access denied");
    } else if (error != 0) {
      printLine(s, "Duplicate file name or file not found");
    }
  }
}

void removeDirectoryCommand(Shell& s, std::string_view arguments) {
  const std::vector<std::string> words = splitArguments(arguments);
  if (words.empty()) return printLine(s, "Required parameter missing");
  const uint16_t error = removeDirectory(s, words[0]);
  if (error == dos::error::kRemoveCurrentDirectory) {
    return printLine(s, "Attempt to remove current directory - " + words[0]);
  }
  // The remaining errors share one message that names the possible causes.
  if (error != 0) printLine(s, "Invalid path, not directory,\r\nor directory not empty");
}

void attribCommand(Shell& s, std::string_view arguments) {
  uint8_t set = 0, clear = 0;
  std::string pattern;
  for (const std::string& word : splitArguments(arguments)) {
    const std::string up = upper(word);
    // Only a sign with a single letter is an attribute switch. A longer word such as -NOTES.TXT
    // falls through and is taken as the file name, which in DOS may begin with '-'.
    if ((up.front() == '+' || up.front() == '-') && up.size() == 2) {
      const char letter = up[1];
      const uint8_t bit = letter == 'R'   ? kReadOnly
                          : letter == 'A' ? kArchive
                          : letter == 'H' ? kHidden
                          : letter == 'S' ? kSystem
                                          : 0;
      if (bit == 0) return printLine(s, "Invalid switch - " + word);
      (up.front() == '+' ? set : clear) |= bit;
    } else if (isSwitch(word)) {
      return printLine(s, "Invalid switch - " + word);
    } else if (!pattern.empty()) {
      return printLine(s, "Too many parameters - " + word);
    } else {
      pattern = word;
    }
  }
  if (pattern.empty()) pattern = "*.*";
  pattern = filesPattern(s, pattern);
  const std::string directory = directoryPart(pattern);
  // The mask adds hidden and system files to the search, which DOS would otherwise leave out;
  // without it -H could never reach a hidden file.
  const std::vector<std::string> names = matchingFiles(s, pattern, kReadOnly | kHidden | kSystem);
  if (names.empty()) return printLine(s, "File not found - " + pattern);
  for (const std::string& name : names) {
    pollBreak(s);
    const std::string path = directory + name;
    const auto current = attributes(s, path);
    // The list was read beforehand, so a file whose attributes can no longer be read is passed
    // over.
    if (!current) continue;
    if (set != 0 || clear != 0) {
      // Clearing comes before setting, so a letter given with both signs ends up set. For -A +H on
      // 21h: 21h without 20h is 01h, and with 02h it is 03h. The directory bit is never passed on.
      const uint8_t wanted = uint8_t((*current & ~clear) | set) & ~kDirectory;
      if (setAttributes(s, path, wanted) != 0) printLine(s, "Access denied - " + path);
      // A command that changes attributes lists nothing; the listing below is for ATTRIB without +
      // or -.
      continue;
    }
    // "A  SHR     C:\IO.SYS": archive, system, hidden, read-only, then the full name.
    std::string line(11, ' ');
    if (*current & kArchive) line[0] = 'A';
    if (*current & kSystem) line[3] = 'S';
    if (*current & kHidden) line[4] = 'H';
    if (*current & kReadOnly) line[5] = 'R';
    printLine(s, line + trueName(s, path).value_or(path));
  }
}

void typeCommand(Shell& s, std::string_view arguments) {
  const std::vector<std::string> words = splitArguments(arguments);
  if (words.empty()) return printLine(s, "Required parameter missing");
  if (hasWildcards(words[0])) return printLine(s, "Invalid filename or file not found");
  const Result opened = openFile(s, words[0], 0);
  if (opened.error == dos::error::kAccessDenied) return printLine(s, "Access denied");
  if (opened.error == dos::error::kPathNotFound) return printLine(s, "Path not found");
  if (opened.error != 0) return printLine(s, "File not found");
  const uint16_t handle = opened.value;
  // Reads through a handle give nothing for the keyboard, so the loop below would end at once; the
  // lines come from the line editor instead.
  if (isConsole(s, handle)) {
    // TYPE CON: each line typed goes out once Enter ends it, until Ctrl+Z.
    readTypedLines(s, [&](const std::string& text) { print(s, text); });
    return closeHandle(s, handle);
  }
  for (;;) {
    pollBreak(s);
    const uint16_t got = readToBuffer(s, handle, buffer::kIoBytes);
    if (got == 0) break;
    std::string chunk(got, '\0');
    s.m.memory().copyOut(chunk.data(), s.at(buffer::kIo), got);
    const size_t end = chunk.find(kEndOfFile);
    // `end` is npos when the chunk has no Ctrl+Z, and substr then takes all of it. Otherwise the
    // output stops just before the Ctrl+Z, and so does the reading.
    print(s, std::string_view(chunk).substr(0, end));
    if (end != std::string::npos) break;
  }
  closeHandle(s, handle);
}

void moreCommand(Shell& s, std::string_view arguments) {
  const std::vector<std::string> words = splitArguments(arguments);
  uint16_t handle = 0;  // standard input, which a pipe or < fills
  if (!words.empty()) {
    const auto opened = openToRead(s, words[0]);
    if (!opened) return printLine(s, "File not found");
    handle = *opened;
  }
  std::string text;
  if (isConsole(s, handle)) {
    // The keyboard: lines typed up to Ctrl+Z, then shown a screen at a time like any input,
    // all of which is read before any is shown.
    const bool ended = readTypedLines(s, [&](const std::string& line) { text += line; });
    // Handle 0 was not opened here and belongs to the shell, so only a file opened above is
    // closed.
    if (handle != 0) closeHandle(s, handle);
    if (!ended) return;
  } else {
    for (;;) {
      const uint16_t got = readToBuffer(s, handle, buffer::kIoBytes);
      if (got == 0) break;
      std::string chunk(got, '\0');
      s.m.memory().copyOut(chunk.data(), s.at(buffer::kIo), got);
      text += chunk;
      // Reading ends once the text passes 65535 bytes, so it can exceed that by at most one
      // buffer; whatever follows in the input is not shown.
      if (text.find(kEndOfFile) != std::string::npos || text.size() > 0xFFFF) break;
    }
    if (handle != 0) closeHandle(s, handle);
  }
  text = text.substr(0, text.find(kEndOfFile));
  // A screen less one row at a time, counting long lines as the rows they wrap to.
  int rows = 0, column = 0;
  size_t from = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++rows;
      // Rows are counted as the screen uses them. A line of 100 characters takes two: one when
      // column 80 is filled, one at its line feed. CR takes no column.
      column = 0;
    } else if (c != '\r' && ++column == 80) {
      ++rows;
      column = 0;
    }
    // 24 rows leave the last of the screen's 25 for the prompt.
    if (rows == 24) {
      print(s, std::string_view(text).substr(from, i + 1 - from));
      // `from` marks the first character not yet printed, so the pages follow on without gap or
      // overlap.
      from = i + 1;
      print(s, "-- More --");
      readKey(s);
      print(s, "\r\n");
      rows = 0;
    }
  }
  // What is left after the last full page, with no prompt after it; it is empty when the text
  // ended exactly on a page.
  print(s, std::string_view(text).substr(from));
}

}  // namespace machine::shell
