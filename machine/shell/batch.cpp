// Batch files, read a line at a time from the file as DOS does, so a batch file that changes
// while it runs goes on with what is then on the disk. The batch language: %0-%9 and %NAME%,
// SHIFT, GOTO and labels, IF, FOR, and Ctrl+C between lines.
#include <optional>

#include "machine/machine.h"
#include "machine/shell/commands.h"
#include "machine/shell/dos_calls.h"
#include "machine/shell/environment.h"
#include "machine/shell/text.h"

namespace machine::shell {
namespace {
constexpr char kEndOfFile = 0x1A;
constexpr uint32_t kAtEnd = UINT32_MAX;
constexpr size_t kLabelChars = 8;  // DOS tells labels apart by their first eight characters

// The line at `offset` (without CR LF, cut to 127 characters) and the offset after it;
// nothing at the end of the file or when the file has gone.
std::optional<std::string> readBatchLine(Shell& s, const std::string& path, uint32_t& offset,
                                         bool& missing) {
  if (offset == kAtEnd) return std::nullopt;
  const auto handle = openToRead(s, path);
  if (!handle) {
    missing = true;
    return std::nullopt;
  }
  seekTo(s, *handle, offset);
  std::string line;
  bool any = false, ended = false;
  while (!ended) {
    const uint16_t got = readToBuffer(s, *handle, 128);
    if (got == 0) break;
    const uint8_t* bytes = s.m.memory().at(s.at(buffer::kIo));
    for (uint16_t i = 0; i < got; ++i) {
      const char c = char(bytes[i]);
      if (c == kEndOfFile) {
        offset = kAtEnd;  // nothing after Ctrl-Z is read
        ended = true;
        break;
      }
      any = true;
      ++offset;
      if (c == '\n') {
        ended = true;
        break;
      }
      if (c != '\r' && line.size() < kMaxLineChars) line.push_back(c);
    }
  }
  closeHandle(s, *handle);
  if (!any) return std::nullopt;
  return line;
}

// %0-%9 from the arguments, %NAME% from the environment, %% as one %.
std::string expandLine(Shell& s, const BatchFile& batch, std::string_view line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%' || i + 1 == line.size()) {
      out.push_back(line[i]);
      continue;
    }
    const char next = line[i + 1];
    if (next == '%') {
      out.push_back('%');
      ++i;
    } else if (next >= '0' && next <= '9') {
      const size_t index = batch.shift + size_t(next - '0');
      if (index < batch.arguments.size()) out += batch.arguments[index];
      ++i;
    } else {
      const size_t end = line.find('%', i + 1);
      if (end == std::string_view::npos) continue;  // a lone % is dropped
      out += environmentValue(s, line.substr(i + 1, end - i - 1)).value_or("");
      i = end;
    }
  }
  return out;
}

std::string labelKey(std::string_view label) {
  label = trim(label);
  while (!label.empty() && label.front() == ':') label.remove_prefix(1);
  size_t end = 0;
  while (end < label.size() && !isBlank(label[end])) ++end;
  return upper(label.substr(0, std::min(end, kLabelChars)));
}

std::string_view firstWord(std::string_view text, std::string_view& rest) {
  text = trim(text);
  size_t end = 0;
  while (end < text.size() && !isBlank(text[end])) ++end;
  rest = text.substr(end);
  return text.substr(0, end);
}

bool allWild(std::string_view item) {
  return item.find_first_of("*?") != std::string_view::npos;
}
}  // namespace

bool batchBroken(Shell& s) {
  if (!s.breakPending) return s.stopBatches;
  s.breakPending = false;
  if (askYesNo(s, "Terminate batch job (Y/N)? ")) s.stopBatches = true;
  return s.stopBatches;
}

void runBatch(Shell& s, const std::string& firstPath, std::vector<std::string> arguments) {
  BatchFile batch{firstPath, std::move(arguments), 0, 0};
  // The batch leaves the shell's list however it ends, a break unwinding it included.
  struct Level {
    Shell& s;
    bool savedEcho;
    ~Level() {
      s.chainTo.reset();
      s.batches.pop_back();
      if (s.batches.empty()) {
        // ECHO OFF lasts until the batch that set it (and those it called) ends.
        s.echo = savedEcho;
        s.stopBatches = false;
        s.breakPending = false;
      }
    }
  } level{s, s.echo};
  s.batches.push_back(&batch);
  for (;;) {
    // Every line gives Ctrl+C a chance, so any loop of batch files can be stopped.
    guarded(s, [&] { pollBreak(s); });
    if (batchBroken(s)) break;
    bool missing = false;
    const auto line = readBatchLine(s, batch.path, batch.offset, missing);
    if (missing) {
      printLine(s, "Batch file missing");
      break;
    }
    if (!line) break;
    if (trim(*line).empty() || trim(*line).front() == ':') continue;
    const std::string expanded = expandLine(s, batch, *line);
    std::string_view command = trim(expanded);
    if (command.empty()) continue;
    const bool quiet = command.front() == '@';
    if (quiet) command = trim(command.substr(1));
    if (s.echo && !quiet) {
      // A blank line, then the prompt and the command, as DOS echoes batch lines.
      guarded(s, [&] {
        startLine(s);
        print(s, "\r\n");
        printLine(s, promptText(s) + std::string(command));
      });
    }
    s.chainTo.reset();
    guarded(s, [&] { executeLine(s, expanded); });
    if (batchBroken(s)) break;
    if (s.chainTo) {
      batch = std::move(*s.chainTo);
      s.chainTo.reset();
    }
  }
}

void gotoCommand(Shell& s, std::string_view arguments) {
  if (s.batches.empty()) return;
  BatchFile& batch = *s.batches.back();
  const std::string wanted = labelKey(arguments);
  if (wanted.empty()) return printLine(s, "Label not found");
  uint32_t offset = 0;
  for (;;) {
    bool missing = false;
    const auto line = readBatchLine(s, batch.path, offset, missing);
    if (!line) break;
    const std::string_view text = trim(*line);
    if (!text.empty() && text.front() == ':' && labelKey(text) == wanted) {
      batch.offset = offset;
      return;
    }
  }
  printLine(s, "Label not found");
  batch.offset = kAtEnd;  // the batch file ends here
}

void shiftCommand(Shell& s, std::string_view) {
  if (!s.batches.empty()) ++s.batches.back()->shift;
}

void ifCommand(Shell& s, std::string_view arguments) {
  std::string_view rest;
  std::string_view body = trim(arguments);
  std::string_view word = firstWord(body, rest);
  bool negate = false;
  if (upper(word) == "NOT") {
    negate = true;
    body = trim(rest);
    word = firstWord(body, rest);
  }
  bool condition = false;
  const std::string keyword = upper(word);
  if (keyword == "EXIST") {
    const std::string_view file = firstWord(rest, rest);
    if (file.empty()) return printLine(s, "Syntax error");
    // "IF EXIST C:\VORNA\NUL": the device is in every directory, so it tests the directory.
    const size_t nameAt = file.find_last_of("\\/:");
    const std::string name = upper(file.substr(nameAt == std::string_view::npos ? 0 : nameAt + 1));
    if (name == "NUL" && nameAt != std::string_view::npos) {
      std::string directory(file.substr(0, nameAt + 1));  // "C:\VORNA\", "C:\", "C:"
      const bool hasDrive = directory.size() >= 2 && directory[1] == ':';
      if (directory.size() <= (hasDrive ? 3u : 1u)) {
        const uint8_t drive =
            hasDrive ? uint8_t(upper(directory.substr(0, 1))[0] - 'A') : currentDrive(s);
        condition = drive < 26 && currentDirectory(s, drive).has_value();
      } else {
        directory.pop_back();
        const auto found = attributes(s, directory);
        condition = found && (*found & 0x10);
      }
    } else {
      condition = findFirst(s, file, 0x00).has_value();
    }
  } else if (keyword == "ERRORLEVEL") {
    const std::string_view number = firstWord(rest, rest);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) {
      return printLine(s, "Syntax error");
    }
    condition = s.errorLevel >= std::stoul(std::string(number.substr(0, 5)));
  } else {
    // string1==string2: neither side holds a blank.
    const std::string_view afterNot = body;
    const size_t equals = afterNot.find("==");
    if (equals == std::string_view::npos || equals == 0) return printLine(s, "Syntax error");
    const std::string_view left = trim(afterNot.substr(0, equals));
    const std::string_view right = firstWord(afterNot.substr(equals + 2), rest);
    if (left.find_first_of(" \t") != std::string_view::npos || right.empty()) {
      return printLine(s, "Syntax error");
    }
    condition = left == right;
  }
  if (trim(rest).empty()) return printLine(s, "Syntax error");
  if (condition != negate) executeCommand(s, rest, false);
}

void forCommand(Shell& s, std::string_view arguments) {
  std::string_view text = trim(arguments);
  if (text.size() < 2 || text[0] != '%' || isBlank(text[1])) return printLine(s, "Syntax error");
  const char variable = text[1];
  std::string_view rest;
  if (upper(firstWord(text.substr(2), rest)) != "IN") return printLine(s, "Syntax error");
  rest = trim(rest);
  const size_t close = rest.find(')');
  if (rest.empty() || rest.front() != '(' || close == std::string_view::npos) {
    return printLine(s, "Syntax error");
  }
  const std::vector<std::string> set = splitArguments(rest.substr(1, close - 1));
  std::string_view command;
  if (upper(firstWord(rest.substr(close + 1), command)) != "DO" || trim(command).empty()) {
    return printLine(s, "Syntax error");
  }
  if (s.inFor) return printLine(s, "FOR cannot be nested");
  s.inFor = true;
  struct Leave {
    Shell& s;
    ~Leave() { s.inFor = false; }
  } leave{s};
  auto runFor = [&](const std::string& value) {
    std::string line;
    for (size_t i = 0; i < command.size(); ++i) {
      if (command[i] == '%' && i + 1 < command.size() && command[i + 1] == variable) {
        line += value;
        ++i;
      } else {
        line.push_back(command[i]);
      }
    }
    pollBreak(s);
    executeCommand(s, line, false);
  };
  for (const std::string& item : set) {
    if (!allWild(item)) {
      runFor(item);
    } else {
      // Files that match, by name only, as DOS's FOR gives them.
      std::vector<std::string> names;
      for (auto e = findFirst(s, item, 0x00); e; e = findNext(s)) names.push_back(e->name);
      for (const std::string& name : names) {
        runFor(name);
        if (s.stopBatches || s.breakPending) return;
      }
    }
    if (s.stopBatches || s.breakPending) return;
  }
}

}  // namespace machine::shell
