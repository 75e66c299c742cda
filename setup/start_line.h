#pragma once
// Puts the saver's start line first into C:\AUTOEXEC.BAT and keeps the old file as .OLD.
#include <cstdint>

#include "platform/process.h"

namespace setup {

enum class StartLineForm : uint8_t { kSetup, kInstaller };

// Setup form: text is the seven parameter characters; the line is the current directory,
// "VORNA " and the text. Installer form: text is the whole line. Both NUL-terminated.
void insertStartLine(platform::Process& p, const char* text, StartLineForm form);

}  // namespace setup
