#include "machine/shell/shell.h"

#include "machine/machine.h"
#include "machine/shell/commands.h"
#include "machine/shell/dos_calls.h"
#include "machine/shell/line_editor.h"
#include "machine/shell/text.h"

namespace machine::shell {
namespace {
constexpr const char* kAutoexec = "C:\\AUTOEXEC.BAT";

void runShell(ProgramLaunch& launch, const std::string& bootCommand) {
  Shell s{launch.machine, launch.psp, uint16_t(launch.psp + 0x10), true, 0, std::nullopt};
  Regs dta;
  dta.setAh(0x1A);
  dta.ds = s.data;
  dta.dx = buffer::kDta;
  dos(s, dta);

  bool ranAtBoot = true;
  if (!bootCommand.empty()) {
    executeLine(s, bootCommand);
  } else if (attributes(s, kAutoexec)) {
    runBatch(s, kAutoexec);
  } else {
    ranAtBoot = false;
  }
  if (ranAtBoot && s.echo) print(s, "\r\n");
  for (;;) {
    if (s.echo) {
      startLine(s);
      print(s, promptText(s));
    }
    const std::string line = readLine(s);
    if (trim(line).empty()) continue;
    executeLine(s, line);
    // DOS leaves a blank line between a command's output and the next prompt.
    if (s.echo) print(s, "\r\n");
  }
}
}  // namespace

ProgramInfo commandInterpreter(std::string bootCommand) {
  return {"COMMAND", kImageParagraphs,
          [bootCommand](ProgramLaunch& launch) { runShell(launch, bootCommand); }};
}

}  // namespace machine::shell
