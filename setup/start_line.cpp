#include "setup/start_line.h"

namespace setup {

// Placeholder until the rewrite of C:\AUTOEXEC.BAT is written: leaves the file alone.
void insertStartLine(platform::Process&, const char*, StartLineForm) {}

}  // namespace setup
