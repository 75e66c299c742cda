#pragma once
// One command line: a built-in command, a drive change, or a program or batch file to run.
#include <string>
#include <string_view>

#include "machine/shell/state.h"

namespace machine::shell {

void executeLine(Shell& s, std::string_view line);
// "C:\VORNA>"
std::string promptText(Shell& s);

// Built-in commands that live in their own files.
void listDirectory(Shell& s, std::string_view arguments);
void runBatch(Shell& s, const std::string& path);
void modeCommand(Shell& s, std::string_view arguments);

}  // namespace machine::shell
