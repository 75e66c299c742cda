#include "machine/shell/shell.h"

#include "machine/machine.h"
#include "machine/shell/commands.h"
#include "machine/shell/dos_calls.h"
#include "machine/shell/line_editor.h"
#include "machine/shell/text.h"

namespace machine::shell {
namespace {
constexpr const char* kAutoexec = "C:\\AUTOEXEC.BAT";

// INT 23h: Ctrl+C in a program the shell ran ends that program (carry set); in the shell
// itself it unwinds the command in progress.
void installBreakHandler(Shell& s) {
  Shell* shell = &s;
  const FarPtr at = s.m.placeCode(s.at(buffer::kBreakHandler), [shell](Machine& m) {
    Regs q;
    q.setAh(0x62);
    const uint16_t running = dos(*shell, q).bx;
    if (running != shell->psp) {
      m.regs().setCarry(true);
      return;
    }
    throw ShellBreak{};
  });
  Regs r;
  r.ax = 0x2523;
  r.ds = at.segment;
  r.dx = at.offset;
  dos(s, r);
}

void runShell(ProgramLaunch& launch, const Dos& system, const std::string& bootCommand) {
  Shell s{launch.machine, system, launch.psp, uint16_t(launch.psp + 0x10)};
  Regs dta;
  dta.setAh(0x1A);
  dta.ds = s.data;
  dta.dx = buffer::kDta;
  dos(s, dta);
  installBreakHandler(s);

  bool ranAtBoot = true;
  guarded(s, [&] {
    if (!bootCommand.empty()) {
      executeLine(s, bootCommand);
    } else if (attributes(s, kAutoexec)) {
      runBatch(s, kAutoexec, {kAutoexec});
    } else {
      ranAtBoot = false;
    }
  });
  s.breakPending = false;
  if (ranAtBoot && s.echo && !s.screenCleared) guarded(s, [&] { print(s, "\r\n"); });
  for (;;) {
    guarded(s, [&] {
      if (s.echo) {
        startLine(s);
        print(s, promptText(s));
      }
      s.screenCleared = false;
      const std::string line = readLine(s);
      if (trim(line).empty()) return;
      executeLine(s, line);
      // DOS leaves a blank line between a command's output and the next prompt; after CLS the
      // prompt is on the top row.
      if (s.echo && !s.screenCleared) print(s, "\r\n");
    });
    if (s.breakPending) {
      // Ctrl+C at the prompt or in a command typed there: after the ^C a blank line and a new
      // prompt, as after any command.
      s.breakPending = false;
      if (s.echo) guarded(s, [&] { print(s, "\r\n"); });
      s.breakPending = false;
    }
  }
}
}  // namespace

ProgramInfo commandInterpreter(const Dos& system, std::string bootCommand) {
  return {"COMMAND", kImageParagraphs,
          [&system, bootCommand](ProgramLaunch& launch) { runShell(launch, system, bootCommand); }};
}

}  // namespace machine::shell
