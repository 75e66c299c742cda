// The vornapc command.
#include <csignal>
#include <string>
#include <vector>

#include "host/command/cli.h"

int main(int argc, char** argv) {
  // Past a file-size limit a write then fails with EFBIG, which the guest and the outputs
  // report, instead of the signal ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  return host::vornapcMain(std::vector<std::string>(argv + 1, argv + argc));
}
