#pragma once
// Runs Debian's DOSBox 0.74 for a test: a generated configuration (C: mounted on a host
// directory, optionally a floppy image as A:, the commands in [autoexec], then exit), the
// machine's output in a log, and a watchdog that kills DOSBox when it runs past its time.
// Headless by default (SDL's dummy drivers); on an X display (test::Xvfb) its window takes
// keys through the X server (test::XKeys), so the keyboard interrupt and INT 09h run for real
// (test_x::Xvfb of tests/host/x_test_server.h gives the display).
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/frontend_process.h"

namespace test {

// The DOS executables the build wrote (build/dos).
inline std::filesystem::path dosExecutable(const std::string& name) {
  return std::filesystem::path(VPC_BINARY_DIR) / "dos" / name;
}

struct DosboxRun {
  std::filesystem::path cDrive;                 // mounted as C:, the current drive
  std::optional<std::filesystem::path> floppy;  // mounted as A: (imgmount … -t floppy)
  std::vector<std::string> commands;            // [autoexec] lines after C:, before exit
  // Emulated speed: "max" runs as fast as the host lets it (every rig wait is for a key or
  // a file, never for time); a number of cycles a millisecond makes time-bound runs alike.
  std::string cycles = "max";
  int timeoutSeconds = 60;  // the watchdog
  // After the commands, exit (DOSBox ends); or stay at the prompt for keys from the X server.
  bool exitAtEnd = true;
};

struct DosboxResult {
  bool timedOut = false;
  int exitStatus = -1;  // DOSBox's own, once it ended
  std::string log;      // what DOSBox printed (its messages, not the DOS screen)
};

// DOSBox's report of the first access past its memory ("Illegal read from …, CS:IP …"), or ""
// when there was none: an address gone wild, which elsewhere writes over memory unseen.
inline std::string strayAccess(const DosboxResult& result) {
  const size_t at = result.log.find("Illegal ");
  return at == std::string::npos ? "" : result.log.substr(at, result.log.find('\n', at) - at);
}

// A host command run to its end within `seconds`; its exit status (-1 after the time-out)
// and what it printed.
struct CommandResult {
  int status = -1;
  std::string output;
};
inline CommandResult runCommand(const std::vector<std::string>& argv,
                                const std::vector<std::string>& env,
                                const std::filesystem::path& scratch, int seconds = 10) {
  const std::filesystem::path log = scratch / "command.log";
  test_frontend::ChildProcess child(argv, env, -1, log.string());
  CommandResult result;
  if (!child.started()) return result;
  result.status = child.waitFor(std::chrono::seconds(seconds)).value_or(-1);
  std::ifstream in(log);
  result.output.assign(std::istreambuf_iterator<char>(in), {});
  return result;
}

// One DOSBox run.
class Dosbox {
 public:
  // `scratch` holds the configuration, DOSBox's home and its log; `display` an X display to
  // open the window on, or empty for headless.
  Dosbox(const DosboxRun& run, const std::filesystem::path& scratch,
         const std::string& display = "")
      : deadline_(std::chrono::steady_clock::now() + std::chrono::seconds(run.timeoutSeconds)),
        log_(scratch / "dosbox.log") {
    const std::filesystem::path conf = scratch / "dosbox.conf";
    std::ofstream out(conf);
    out << "[sdl]\noutput=surface\nautolock=false\n"
        << "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
        << "[render]\nframeskip=0\n"
        << "[cpu]\ncore=normal\ncputype=auto\ncycles=" << run.cycles << "\n"
        << "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[midi]\nmpu401=none\n"
        << "[dos]\nkeyboardlayout=none\n"
        << "[autoexec]\n"
        << "mount c \"" << run.cDrive.string() << "\"\n";
    if (run.floppy) out << "imgmount a \"" << run.floppy->string() << "\" -t floppy\n";
    out << "c:\n";
    for (const std::string& line : run.commands) out << line << "\n";
    if (run.exitAtEnd) out << "exit\n";
    out.close();
    std::filesystem::create_directories(scratch / "home");
    std::vector<std::string> env = {"HOME=" + (scratch / "home").string(), "SDL_AUDIODRIVER=dummy"};
    if (display.empty()) {
      env.push_back("SDL_VIDEODRIVER=dummy");
    } else {
      env.push_back("DISPLAY=" + display);
      env.push_back("SDL_VIDEODRIVER=x11");
    }
    child_.emplace(std::vector<std::string>{"dosbox", "-conf", conf.string(), "-noconsole"}, env,
                   -1, log_.string());
  }

  bool started() const { return child_ && child_->started(); }
  pid_t pid() const { return child_ ? child_->pid() : -1; }
  bool running() { return child_ && !child_->waitFor(std::chrono::milliseconds(0)) && !timedOut(); }
  bool timedOut() const { return std::chrono::steady_clock::now() >= deadline_; }

  // Until DOSBox ends or the watchdog kills it.
  DosboxResult finish() {
    DosboxResult result;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline_ - std::chrono::steady_clock::now());
    const std::optional<int> status = child_->waitFor(std::max(left, std::chrono::milliseconds(0)));
    if (!status) {
      child_.reset();  // killed
      result.timedOut = true;
    }
    result.exitStatus = status.value_or(-1);
    std::ifstream in(log_);
    result.log.assign(std::istreambuf_iterator<char>(in), {});
    return result;
  }

 private:
  std::chrono::steady_clock::time_point deadline_;
  std::filesystem::path log_;
  std::optional<test_frontend::ChildProcess> child_;
};

// Headless, to the end.
inline DosboxResult runDosbox(const DosboxRun& run, const std::filesystem::path& scratch) {
  Dosbox dosbox(run, scratch);
  if (!dosbox.started()) return {false, -1, "dosbox could not be started (is it installed?)"};
  return dosbox.finish();
}

// Waits for a file DOSBox's program writes (it appears when its writer closes it... or while
// it writes: `size` is the size to wait for), while DOSBox runs and the watchdog allows.
inline bool waitForFile(Dosbox& dosbox, const std::filesystem::path& path, uintmax_t size) {
  while (dosbox.running()) {
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) == size && !ec) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::error_code ec;
  return std::filesystem::file_size(path, ec) == size && !ec;
}

// Keys typed into DOSBox's window through the X server (XTEST): key names as xdotool knows
// them ("a", "Return", "Escape", "space").
class XKeys {
 public:
  XKeys(const std::string& display, pid_t dosbox, const std::filesystem::path& scratch)
      : display_(display), scratch_(scratch) {
    const CommandResult found = runCommand(
        {"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(dosbox)},
        {"DISPLAY=" + display}, scratch, 10);
    if (found.status == 0) window_ = found.output.substr(0, found.output.find('\n'));
    if (!window_.empty()) {
      runCommand({"xdotool", "windowfocus", "--sync", window_}, {"DISPLAY=" + display}, scratch);
    }
  }
  bool found() const { return !window_.empty(); }
  unsigned long window() const { return std::stoul(window_); }
  bool type(const std::vector<std::string>& keys, int delayMs = 60) {
    std::vector<std::string> argv = {"xdotool", "key", "--delay", std::to_string(delayMs)};
    argv.insert(argv.end(), keys.begin(), keys.end());
    return runCommand(argv, {"DISPLAY=" + display_}, scratch_).status == 0;
  }

 private:
  std::string display_;
  std::filesystem::path scratch_;
  std::string window_;
};

}  // namespace test
