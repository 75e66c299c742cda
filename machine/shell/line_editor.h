#pragma once
// The prompt's line input as DOS users know it: printable characters, Backspace, Esc clears
// the line, Left/Right and Home/End move, Insert toggles inserting, Delete takes the character
// under the cursor, F1 and F3 copy from the last line, Up/Down go through the earlier lines
// (as DOSKEY gives them), Ctrl+Z or F6 puts the end-of-file mark, Enter ends it, Ctrl+C drops it.
#include <string>

#include "machine/shell/state.h"

namespace machine::shell {

// Waits in INT 16h function 0 for each key; the line ends with Enter (echoed as CR LF).
std::string readLine(Shell& s);

}  // namespace machine::shell
