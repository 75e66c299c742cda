#pragma once
// The shell's environment block (its PSP's 2Ch): the strings every program it runs gets a
// copy of.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/shell/state.h"

namespace machine::shell {

using Variables = std::vector<std::pair<std::string, std::string>>;

Variables environmentVariables(Shell& s);
// NAME as given is matched without regard to case (names are kept in capitals).
std::optional<std::string> environmentValue(Shell& s, std::string_view name);
// An empty value removes the variable. False, with nothing changed, when the block is full.
bool setEnvironmentValue(Shell& s, std::string_view name, std::string_view value);

}  // namespace machine::shell
