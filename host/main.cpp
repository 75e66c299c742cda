// The vornapc executable.
#include <string>
#include <vector>

#include "host/cli.h"

// argv[0], the program's own name, is dropped; the result becomes the exit status.
int main(int argc, char** argv) {
  return host::vornapcMain(std::vector<std::string>(argv + 1, argv + argc));
}
