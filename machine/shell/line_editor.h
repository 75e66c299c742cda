#pragma once
// The prompt's line input: printable characters, Backspace, Esc clears the line, Enter ends it.
#include <string>

#include "machine/shell/state.h"

namespace machine::shell {

// Waits in INT 16h function 0 for each key; the line ends with Enter (echoed as CR LF).
std::string readLine(Shell& s);

}  // namespace machine::shell
