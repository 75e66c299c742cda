// The vornatubes executable.
#include <string>
#include <vector>

#include "host/tubes/tubes_cli.h"

// Skips argv[0], so tubesMain gets only the arguments after the program name.
int main(int argc, char** argv) {
  return host::tubes::tubesMain(std::vector<std::string>(argv + 1, argv + argc));
}
