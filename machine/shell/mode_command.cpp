// MODE: the display modes of a VGA's text screen, by the names DOS gives them.
#include <array>

#include "machine/shell/commands.h"
#include "machine/shell/dos_calls.h"
#include "machine/shell/text.h"

namespace machine::shell {
namespace {
struct DisplayMode {
  std::string_view name;
  uint8_t mode;
};

constexpr std::array<DisplayMode, 5> kDisplayModes{{
    {"BW40", 0x00},
    {"CO40", 0x01},
    {"BW80", 0x02},
    {"CO80", 0x03},
    {"MONO", 0x07},
}};
}  // namespace

void modeCommand(Shell& s, std::string_view arguments) {
  const std::string word = upper(trim(arguments));
  if (word.empty()) return printLine(s, "Required parameter missing");
  for (const DisplayMode& d : kDisplayModes) {
    if (word != d.name) continue;
    Regs r;
    r.setAh(0x00);
    r.setAl(d.mode);
    bios(s, 0x10, r);  // clears the screen and homes the cursor, as DOS's MODE does
    return;
  }
  printLine(s, "Invalid parameter - " + word);
}

}  // namespace machine::shell
