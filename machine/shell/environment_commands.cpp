// SET, PATH and PROMPT: the shell's environment, which every program it runs gets a copy of.
#include "machine/shell/commands.h"
#include "machine/shell/dos_calls.h"
#include "machine/shell/environment.h"
#include "machine/shell/text.h"

namespace machine::shell {
namespace {
void setOrComplain(Shell& s, std::string_view name, std::string_view value) {
  if (!setEnvironmentValue(s, name, value)) printLine(s, "Out of environment space");
}
}  // namespace

void setCommand(Shell& s, std::string_view arguments) {
  const std::string_view text = trim(arguments);
  if (text.empty()) {
    for (const auto& [name, value] : environmentVariables(s)) printLine(s, name + "=" + value);
    return;
  }
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos || trim(text.substr(0, equals)).empty()) {
    return printLine(s, "Syntax error");
  }
  // Blanks around the name go, but those after '=' belong to the value: "A = B" stores " B" under
  // "A".
  setOrComplain(s, trim(text.substr(0, equals)), text.substr(equals + 1));
}

void pathCommand(Shell& s, std::string_view arguments) {
  std::string_view text = trim(arguments);
  if (!text.empty() && text.front() == '=') text = trim(text.substr(1));
  if (text.empty()) {
    const auto path = environmentValue(s, "PATH");
    return printLine(s, path && !path->empty() ? "PATH=" + *path : "No Path");
  }
  if (text == ";") return setOrComplain(s, "PATH", "");
  setOrComplain(s, "PATH", upper(text));
}

void promptCommand(Shell& s, std::string_view arguments) {
  std::string_view text = trim(arguments);
  if (!text.empty() && text.front() == '=') text = trim(text.substr(1));
  setOrComplain(s, "PROMPT", text);
}

}  // namespace machine::shell
