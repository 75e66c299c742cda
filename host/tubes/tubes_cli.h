#pragma once
// The vornatubes command: options, then the tubes machine run with the front-end they ask for.
#include <ostream>
#include <string>
#include <vector>

namespace host::tubes {

int tubesMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int tubesMain(const std::vector<std::string>& args);

}  // namespace host::tubes
