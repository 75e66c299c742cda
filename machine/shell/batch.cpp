// Batch files, read a line at a time from the file as DOS does, so a batch file that changes
// while it runs goes on with what is then on the disk.
#include <optional>

#include "machine/machine.h"
#include "machine/shell/commands.h"
#include "machine/shell/dos_calls.h"
#include "machine/shell/text.h"

namespace machine::shell {
namespace {
constexpr char kEndOfFile = 0x1A;

// The line at `offset` (without CR LF, cut to 127 characters) and the offset after it;
// nothing at the end of the file or when the file has gone.
std::optional<std::string> readBatchLine(Shell& s, const std::string& path, uint32_t& offset,
                                         bool& missing) {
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
        offset = UINT32_MAX;  // nothing after Ctrl-Z is read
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
}  // namespace

void runBatch(Shell& s, const std::string& firstPath) {
  const bool savedEcho = s.echo;
  ++s.batchDepth;
  std::string path = firstPath;
  uint32_t offset = 0;
  for (;;) {
    bool missing = false;
    const auto line = readBatchLine(s, path, offset, missing);
    if (missing) {
      printLine(s, "Batch file missing");
      break;
    }
    if (!line) break;
    std::string_view command = trim(*line);
    if (command.empty() || command.front() == ':') continue;  // labels lead nowhere here
    const bool quiet = command.front() == '@';
    if (quiet) command = trim(command.substr(1));
    if (s.echo && !quiet) {
      // A blank line, then the prompt and the command, as DOS echoes batch lines.
      startLine(s);
      print(s, "\r\n");
      printLine(s, promptText(s) + std::string(command));
    }
    s.chainTo.reset();
    executeLine(s, *line);
    if (s.chainTo) {
      path = *s.chainTo;
      offset = 0;
      s.chainTo.reset();
    }
  }
  --s.batchDepth;
  // ECHO OFF lasts until the batch that set it (and those it called) ends.
  if (s.batchDepth == 0) s.echo = savedEcho;
}

}  // namespace machine::shell
