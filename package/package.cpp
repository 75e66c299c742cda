#include "package/package.h"

#include "demo/demo.h"
#include "install/install.h"
#include "platform/vornapc/program_info.h"
#include "saver/vorna.h"
#include "setup/setvorna.h"

namespace package {

// One line a program; the build writes an image file on the package disk for each.
std::vector<machine::ProgramInfo> packagePrograms() {
  return {
      platform::programInfo(saver::vornaProgram()),
      platform::programInfo(demo::demoProgram()),
      platform::programInfo(setup::setvornaProgram()),
      platform::programInfo(install::installProgram()),
  };
}

void registerPackage(machine::ProgramRegistry& registry) {
  for (machine::ProgramInfo& p : packagePrograms()) registry.add(std::move(p));
}

}  // namespace package
