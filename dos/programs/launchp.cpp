// LAUNCHP.EXE, for the tests in DOSBox: writes the path its main was handed (Launch::path) to
// LAUNCH.TXT in the current directory.
#include <cstdint>
#include <span>

#include "platform/dos/run.h"
#include "platform/services.h"

namespace {

platform::ProgramEntry launchPathProgram() {
  return {"LAUNCHP", 256, [](const platform::Launch& launch) {
            platform::runOrdinaryProgram<platform::Process>(launch, [&](platform::Process& p) {
              const uint16_t file = platform::createFile(p, "LAUNCH.TXT");
              platform::writeFile(p, file,
                                  std::span(reinterpret_cast<const uint8_t*>(launch.path.data()),
                                            launch.path.size()));
              platform::closeFile(p, file);
            });
          }};
}

}  // namespace

VPC_DOS_PROGRAM(launchPathProgram)
