#pragma once
// One command line: redirection and pipes, then a built-in command, a drive change, or a
// program or batch file to run.
#include <string>
#include <string_view>
#include <vector>

#include "machine/shell/state.h"

namespace machine::shell {

// A line as typed or read from a batch file (after its % expansion).
void executeLine(Shell& s, std::string_view line);
// One command without redirection; `called` for CALL (a batch returns to its caller).
void executeCommand(Shell& s, std::string_view line, bool called);
// The prompt as PROMPT sets it ($P$G when it is not set): "C:\VORNA>".
std::string promptText(Shell& s);

// Runs `f`; a Ctrl+C that reaches the shell meanwhile unwinds it and leaves breakPending set.
template <typename F>
void guarded(Shell& s, F&& f);

// Words of a command tail, split at blanks, commas, semicolons and '=' as DOS splits them.
std::vector<std::string> splitArguments(std::string_view tail);
// Asks a Y/N question with one key; true for Y.
bool askYesNo(Shell& s, std::string_view question);

// Built-in commands in their own files.
void listDirectory(Shell& s, std::string_view arguments);
void runBatch(Shell& s, const std::string& path, std::vector<std::string> arguments);
void gotoCommand(Shell& s, std::string_view arguments);
void shiftCommand(Shell& s, std::string_view arguments);
void ifCommand(Shell& s, std::string_view arguments);
void forCommand(Shell& s, std::string_view arguments);
// Asks "Terminate batch job (Y/N)?" when a break is pending; true when the batches end.
bool batchBroken(Shell& s);

void copyCommand(Shell& s, std::string_view arguments);
void deleteCommand(Shell& s, std::string_view arguments);
void renameCommand(Shell& s, std::string_view arguments);
void removeDirectoryCommand(Shell& s, std::string_view arguments);
void attribCommand(Shell& s, std::string_view arguments);
void typeCommand(Shell& s, std::string_view arguments);
void moreCommand(Shell& s, std::string_view arguments);

void setCommand(Shell& s, std::string_view arguments);
void pathCommand(Shell& s, std::string_view arguments);
void promptCommand(Shell& s, std::string_view arguments);

void dateCommand(Shell& s, std::string_view arguments);
void timeCommand(Shell& s, std::string_view arguments);
void memCommand(Shell& s, std::string_view arguments);
void modeCommand(Shell& s, std::string_view arguments);
void clearScreen(Shell& s);

template <typename F>
void guarded(Shell& s, F&& f) {
  const uint16_t ss = stackSegment(s), sp = stackPointer(s);
  try {
    f();
  } catch (const ShellBreak&) {
    restoreStack(s, ss, sp);
    s.breakPending = true;
  }
}

}  // namespace machine::shell
