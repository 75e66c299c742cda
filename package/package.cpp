#include "package/package.h"

#include "demo/demo.h"
#include "install/install.h"
#include "saver/vorna.h"
#include "setup/setvorna.h"

namespace package {

// One line a program; the build writes an image file on the package disk for each.
std::vector<machine::ProgramInfo> packagePrograms() {
  return {
      saver::vornaProgram(),
      demo::demoProgram(),
      setup::setvornaProgram(),
      install::installProgram(),
  };
}

void registerPackage(machine::ProgramRegistry& registry) {
  for (machine::ProgramInfo& p : packagePrograms()) registry.add(std::move(p));
}

}  // namespace package
