// vornapc in a web page: A: the package disk built into the page, C: kept in the browser's
// IndexedDB (the page mounts it at /idb before this starts). Arguments from the page: the
// clock ("real" or "virtual") and the look of the pixels ("sharp" or "square").
#include <exception>
#include <optional>
#include <sstream>
#include <string>

#include "host/drives.h"
#include "host/host_files.h"
#include "host/session.h"
#include "machine/dos/dos.h"
#include "machine/machine.h"
#include "machine/pc/pc.h"
#include "package/package.h"
#include "web/page_calls.h"
#include "web/web_frontend.h"

namespace {
constexpr const char* kPackageDisk = "/a";
constexpr const char* kDriveC = "/idb/c";

int runPage(const std::string& clock, const std::string& pixels) {
  machine::MachineConfig config;
  config.clock = clock == "virtual" ? machine::ClockKind::kVirtual : machine::ClockKind::kReal;
  // Every wait wakes the page through Asyncify, which costs far more than a native sleep: the
  // machine may run two frames ahead of the host, and the front-end waits for the page's time
  // at each frame instead (web/web_frontend.cpp).
  config.paceSlack = 2 * machine::kPitHz / machine::kRetraceHz;
  machine::Pc pc(config);
  machine::Machine& m = pc.machine;
  package::registerPackage(m.programs());
  // The package disk is part of the page: nothing written to it could be kept.
  pc.dos.addDrive({'A', kPackageDisk, true, true, std::nullopt});
  try {
    host::prepareDefaultC(kDriveC, m.programs());
  } catch (const std::exception& e) {
    web::stopped(std::string("vornapc: ") + e.what());
    return host::kExitHostOutput;
  }
  pc.dos.addDrive({'C', kDriveC, false, true, std::nullopt});

  web::WebFrontend frontend(pixels == "square" ? web::PageLook::kSquare : web::PageLook::kSharp);
  std::ostringstream diagnostics;
  host::Session session(frontend, true, std::nullopt, diagnostics);
  const int status = session.run(pc);
  const std::string said = diagnostics.str();
  web::stopped(said.empty() ? "The machine is switched off. Reload the page to start it again."
                            : said + " Reload the page to start it again.");
  return status;
}
}  // namespace

int main(int argc, char** argv) {
  return runPage(argc > 1 ? argv[1] : "real", argc > 2 ? argv[2] : "sharp");
}
