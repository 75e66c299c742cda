/*
 * Cuts a program's path at its last backslash.
 */
#include "setup/load_directory.h"

namespace setup {

std::string loadDirectory(const std::string& programPath) {
  const size_t slash = programPath.rfind('\\');
  if (slash == std::string::npos) return {};
  // A root's backslash, at index 2, is kept: "A:\".
  return programPath.substr(0, slash < 3 ? 3 : slash);
}

}  // namespace setup
