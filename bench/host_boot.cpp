// Start-up of a headless run: a machine with the package, booted to the C:\> prompt through
// AUTOEXEC.BAT, as a script's first `idle` sees it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/drives.h"
#include "host/headless.h"
#include "package/package.h"
#include "host/script.h"
#include "host/session.h"
#include "machine/dos/dos.h"
#include "machine/machine.h"
#include "machine/pc/pc.h"

namespace {
namespace fs = std::filesystem;

// Holds the host directory that serves as drive C: for one benchmark run. The process id in the
// name keeps concurrent runs apart, and the destructor deletes the whole tree, so nothing that
// must outlive the run belongs in it.
struct ScratchC {
  ScratchC() : dir(fs::temp_directory_path() / ("vpc-bench-c-" + std::to_string(getpid()))) {
    fs::create_directories(dir);
  }
  ~ScratchC() { fs::remove_all(dir); }
  fs::path dir;
};

void BM_BootToPrompt(benchmark::State& state) {
  ScratchC c;
  // This registry only feeds the greeting text; each machine below registers the package again in
  // its own.
  machine::ProgramRegistry programs;
  package::registerPackage(programs);
  // The temporary stream closes at the end of this statement, so the batch file is complete before
  // the first boot.
  std::ofstream(c.dir / "AUTOEXEC.BAT", std::ios::binary) << host::greetingAutoexec(programs);
  const host::Script script = host::parseScript("idle\n", "boot.vpc");
  for (auto _ : state) {
    // Built inside the timed loop, so constructing and destroying the machine count towards the
    // boot time.
    machine::Pc system;
    machine::Machine& m = system.machine;
    package::registerPackage(m.programs());
    system.dos.addDrive({'C', c.dir, false, true, std::nullopt});
    host::HeadlessFrontend frontend;
    std::ostringstream diagnostics;
    host::Session session(frontend, false, script, diagnostics);
    if (session.run(system) != 0) state.SkipWithError(diagnostics.str().c_str());
  }
}
BENCHMARK(BM_BootToPrompt)->Unit(benchmark::kMillisecond);

}  // namespace
