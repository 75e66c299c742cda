/*
 * Reads and rewrites the environment block in guest memory that the shell's PSP points to. Nothing
 * is cached: each lookup parses the block into a list, and a change edits that list, builds a new
 * block from it and copies it over the old one.
 */
#include "machine/shell/environment.h"

#include "machine/dos/dos.h"
#include "machine/guest_dos.h"
#include "machine/machine.h"
#include "machine/shell/text.h"

namespace machine::shell {
namespace {
uint16_t environmentSegment(Shell& s) {
  return s.m.memory().read16({s.psp, psp::kEnvironment});
}
}  // namespace

Variables environmentVariables(Shell& s) {
  const uint16_t segment = environmentSegment(s);
  Variables variables;
  if (segment == 0) return variables;
  const Memory& mem = s.m.memory();
  uint16_t at = 0;
  while (at < kShellEnvironmentBytes) {
    std::string entry;
    while (at < kShellEnvironmentBytes && mem.read8({segment, at}) != 0) {
      entry.push_back(char(mem.read8({segment, at})));
      ++at;
    }
    ++at;
    // Two zeros in a row, read as an empty string, end the block.
    if (entry.empty()) break;
    const size_t equals = entry.find('=');
    if (equals == std::string::npos) continue;
    variables.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
  }
  return variables;
}

std::optional<std::string> environmentValue(Shell& s, std::string_view name) {
  const std::string wanted = upper(name);
  for (const auto& [key, value] : environmentVariables(s)) {
    if (upper(key) == wanted) return value;
  }
  return std::nullopt;
}

bool setEnvironmentValue(Shell& s, std::string_view name, std::string_view value) {
  const std::string key = upper(name);
  Variables variables = environmentVariables(s);
  // Removing the old entry first prevents duplicates; a changed variable moves to the end.
  std::erase_if(variables, [&](const auto& v) { return upper(v.first) == key; });
  if (!value.empty()) variables.emplace_back(key, std::string(value));
  std::string block;
  for (const auto& [k, v] : variables) block += k + "=" + v + '\0';
  block += '\0';
  // A=1 and B=2 need 4 + 4 + 1 = 9 bytes with their zeros.
  if (block.size() > kShellEnvironmentBytes) return false;
  // Padding wipes what a longer earlier block left behind.
  block.resize(kShellEnvironmentBytes, '\0');
  s.m.memory().copyIn({environmentSegment(s), 0}, block.data(), block.size());
  return true;
}

}  // namespace machine::shell
