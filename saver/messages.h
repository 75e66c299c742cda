#pragma once
// The saver's DOS strings: "$" ends each, every line break is LF then CR.
#include <string_view>

namespace saver {

constexpr std::string_view kLoadedMessage =
    "\n\rScreenSaver loaded.\n\rScreen blank delay - 2 min.\n\r$";
// Where the delay digit goes: the 22nd character of the second line.
constexpr size_t kLoadedMessageDelayAt = 2 + 19 + 2 + 21;

constexpr std::string_view kAlreadyLoadedMessage = "\n\rScreenSaver already loaded.\n\r$";

constexpr std::string_view kHelpMessage =
    "\n\r"
    "VORNA ScreenSaver Version 1.0\n\r"
    "Started without a delay, it shows its figures until a key is pressed.\n\r"
    "If You want to use this program as a screensaver,\n\r"
    "set a screen blank delay in command line.\n\r"
    "For example: VORNA 2 (for 2 minutes).\n\r$";

}  // namespace saver
