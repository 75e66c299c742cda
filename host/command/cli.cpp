#include "host/command/cli.h"

#include <exception>
#include <iostream>
#include <optional>

#include "host/capture.h"
#include "host/drives.h"
#include "host/command/frontends.h"
#include "host/host_files.h"
#include "host/options.h"
#include "package/package.h"
#include "host/script.h"
#include "host/session.h"
#include "host/stop_signals.h"
#include "machine/dos/dos.h"
#include "machine/machine.h"

namespace host {
namespace {
machine::ClockKind chooseClock(const Options& o, FrontendKind frontend) {
  // Headless runs are for scripts and tests, which want the same result every time; a person
  // watching wants the real pace.
  const machine::ClockKind clock =
      o.clock.value_or(frontend == FrontendKind::kHeadless ? machine::ClockKind::kVirtual
                                                           : machine::ClockKind::kReal);
  if (o.speed && clock == machine::ClockKind::kVirtual) {
    throw OptionError{
        "--speed sets the pace of the real clock; headless runs use the virtual "
        "clock unless --clock real is given"};
  }
  return clock;
}

// The screen without the empty lines below the last one written.
std::string screenText(const machine::Machine& m) {
  std::string text = textPage(m);
  while (text.size() >= 2 && text.ends_with("\n\n")) text.pop_back();
  return text;
}

int runMachine(const Options& options, std::ostream& out, std::ostream& err) {
  // The window and the terminal take these signals themselves; a headless run ends cleanly,
  // from its start on.
  std::optional<StopSignals> stopSignals;
  if (options.frontend == FrontendKind::kHeadless) stopSignals.emplace();
  std::optional<Script> script;
  if (options.script) script = loadScript(*options.script);
  FrontendChoice frontend = makeFrontend(options, err);
  machine::MachineConfig config;
  config.clock = chooseClock(options, frontend.kind);
  config.speed = options.speed.value_or(1.0);
  config.memoryKb = options.memoryKb;
  config.pcSpeed = options.pcSpeed;
  config.pinnedTimeOfDay = options.pinTicks;

  DriveCopies copies;  // removed after the machine is gone
  machine::Pc pc(config);
  machine::Machine& m = pc.machine;
  package::registerPackage(m.programs());
  for (machine::DriveConfig& drive : runDrives(options, m.programs(), err, copies)) {
    pc.dos.addDrive(std::move(drive));
  }
  if (options.run) pc.dos.setBootCommand(*options.run);

  Session session(*frontend.frontend, frontend.presentsFrames, std::move(script), err);
  if (stopSignals) session.watchStop(&StopSignals::received);
  int status = session.run(pc);
  // A recording that could not be written changes nothing else the run did; it shows in the
  // status only when that would have been success.
  if (!frontend.frontend->finishOutputs() && status == kExitOk) status = kExitHostOutput;
  // The terminal ended by a signal: the conventional status of a process it ends.
  if (const int signal = frontend.frontend->stopSignal(); signal != 0) status = 128 + signal;
  // A headless run showed nothing; where it stopped for want of a key, show the screen.
  if (session.endedWaitingForKey() && frontend.kind == FrontendKind::kHeadless) {
    out << screenText(m);
  }
  return status;
}
}  // namespace

int vornapcMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    const Options options = parseOptions(args);
    for (const std::string& warning : options.warnings) err << "vornapc: " << warning << "\n";
    if (options.help) {
      out << helpText();
      return kExitOk;
    }
    if (options.version) {
      out << versionText();
      return kExitOk;
    }
    return runMachine(options, out, err);
  } catch (const OptionError& e) {
    err << "vornapc: " << e.message << "\n";
    return kExitUsage;
  } catch (const ScriptError& e) {
    err << "vornapc: " << e.message << "\n";
    return kExitUsage;
  } catch (const HostOutputError& e) {
    err << "vornapc: " << e.what() << "\n";
    return kExitHostOutput;
  } catch (const std::exception& e) {
    err << "vornapc: " << e.what() << "\n";
    return kExitUsage;
  }
}

int vornapcMain(const std::vector<std::string>& args) {
  return vornapcMain(args, std::cout, std::cerr);
}

}  // namespace host
