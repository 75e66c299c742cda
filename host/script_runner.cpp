/*
 * Plays a parsed script against the running machine, a stretch at a time. On each call to advance,
 * queued keys are offered first, then commands run one after another until one has to wait. A
 * waiting command keeps cursor_ on itself, with until_ as its deadline, and finishWaiting moves
 * past it on a later pass. The script's end, quit and failures all go through stop, which records
 * the status and throws PowerOff.
 */
#include "host/script_runner.h"

#include <stdexcept>

#include "host/capture.h"
#include "host/host_files.h"
#include "host/png.h"

namespace host {
namespace {
constexpr uint64_t kIdleTimeout = machine::countsFromSeconds(10 * 60);
// How often a scripted key is offered again while the guest has not taken the last one.
constexpr uint64_t kTypingInterval = machine::countsFromMillis(5);

std::string hex2(uint8_t v) {
  static const char* digits = "0123456789ABCDEF";
  return {digits[v >> 4], digits[v & 15]};
}
}  // namespace

ScriptRunner::ScriptRunner(Script script, std::ostream& diagnostics)
    : script_(std::move(script)), diagnostics_(diagnostics) {}

void ScriptRunner::advance(machine::Machine& m, HostCallback why) {
  typist_.feed(m);
  while (finishWaiting(m, why)) {
    if (cursor_ == script_.commands.size()) stop(kExitOk, nullptr, "");
    const Command& c = script_.commands[cursor_];
    execute(m, c);
    if (waiting_ == Waiting::kNothing) ++cursor_;
  }
}

// True when the command at the cursor is done waiting, or was not waiting at all.
bool ScriptRunner::finishWaiting(machine::Machine& m, HostCallback why) {
  switch (waiting_) {
    case Waiting::kNothing:
      return true;
    case Waiting::kTime:
      if (m.now() < until_) return false;
      break;
    case Waiting::kIdle:
      // Only a key wait with nothing left to type counts; a deadline inside a wait does not
      // know whether the guest is still waiting when it returns.
      if (why != HostCallback::kKeyWait || typist_.inputPending(m)) {
        // Reached only when the guest is not idle, so a key wait that arrives at the very deadline
        // still counts as success.
        if (m.now() >= until_) {
          stop(kExitScriptFailed, &script_.commands[cursor_],
               "idle: the guest did not wait for a key within 10 minutes");
        }
        return false;
      }
      break;
  }
  waiting_ = Waiting::kNothing;
  ++cursor_;
  return true;
}

void ScriptRunner::execute(machine::Machine& m, const Command& c) {
  // The calls to stop in this block throw PowerOff, which must not be a std::runtime_error, or the
  // last handler would catch it and replace the status with kExitUsage.
  try {
    switch (c.kind) {
      case CommandKind::kWait:
        if (c.counts == 0) return;
        waiting_ = Waiting::kTime;
        until_ = m.now() + c.counts;
        return;
      case CommandKind::kIdle:
        waiting_ = Waiting::kIdle;
        until_ = m.now() + kIdleTimeout;
        return;
      case CommandKind::kKey:
      case CommandKind::kType:
        // The command ends once the strokes are queued, whether or not the guest has taken them,
        // so a script needs idle before a snap that should show their effect.
        for (const KeyStroke& k : c.keys) typist_.add(k);
        typist_.feed(m);
        return;
      case CommandKind::kSnap:
        writePng(c.file, displayPicture(m));
        return;
      case CommandKind::kText:
        writeHostFile(c.file, textPage(m));
        return;
      case CommandKind::kDump:
        writeHostFile(c.file, dumpVideoState(m));
        return;
      case CommandKind::kExpectMode: {
        const uint8_t mode = m.memory().read8(machine::bda::kVideoMode);
        if (mode != c.mode) {
          stop(kExitScriptFailed, &c,
               "expect-mode " + hex2(c.mode) + ": the video mode is " + hex2(mode));
        }
        return;
      }
      case CommandKind::kQuit:
        stop(kExitOk, nullptr, "");
    }
  } catch (const HostOutputError& e) {
    stop(kExitHostOutput, &c, e.what());
  } catch (const std::runtime_error& e) {
    stop(kExitUsage, &c, e.what());
  }
}

void ScriptRunner::stop(int status, const Command* c, const std::string& message) {
  status_ = status;
  if (c != nullptr) {
    diagnostics_ << "vornapc: " << script_.file.string() << ":" << c->line << ": " << message
                 << "\n";
  }
  throw machine::PowerOff{};
}

// With strokes left to type the answer is at most 5 ms away, even if a wait has 200 ms to run;
// UINT64_MAX means that nothing is pending.
uint64_t ScriptRunner::nextDeadline(machine::Machine& m) const {
  uint64_t at = UINT64_MAX;
  if (waiting_ != Waiting::kNothing) at = until_;
  if (!typist_.done()) at = std::min(at, m.now() + kTypingInterval);
  return at;
}

}  // namespace host
