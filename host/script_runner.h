#pragma once
// Follows a script while the machine runs. Every host callback moves a cursor over the
// commands; a callback may come nested inside another (a resident program running inside a
// wait), so all state lives here and each call simply carries on from the cursor.
#include <cstdint>
#include <ostream>

#include "host/script.h"
#include "host/typist.h"
#include "machine/machine.h"

namespace host {

enum class HostCallback { kDeadline, kKeyWait };

// Exit statuses of a run.
constexpr int kExitOk = 0;
constexpr int kExitScriptFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitMachineFault = 3;
// A file vornapc was asked to write (snap, text, dump, the recording, the default C:) could
// not be written.
constexpr int kExitHostOutput = 4;

class ScriptRunner {
 public:
  ScriptRunner(Script script, std::ostream& diagnostics);

  // Runs every command that can run now. Throws machine::PowerOff when the script has ended,
  // quit or failed; exitStatus() then tells which.
  void advance(machine::Machine& m, HostCallback why);
  // The machine time at which the runner must be asked again.
  uint64_t nextDeadline(machine::Machine& m) const;
  // Scripted keys not yet taken by the guest.
  bool inputPending(machine::Machine& m) const { return typist_.inputPending(m); }
  int exitStatus() const { return status_; }

 private:
  enum class Waiting { kNothing, kTime, kIdle };
  bool finishWaiting(machine::Machine& m, HostCallback why);
  void execute(machine::Machine& m, const Command& c);
  [[noreturn]] void stop(int status, const Command* c, const std::string& message);

  Script script_;
  std::ostream& diagnostics_;
  Typist typist_;
  size_t cursor_ = 0;
  Waiting waiting_ = Waiting::kNothing;
  uint64_t until_ = 0;  // end of a wait, or the time-out of an idle
  int status_ = kExitOk;
};

}  // namespace host
