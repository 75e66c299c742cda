/*
 * Takes over the process's terminal with raw input, the alternate screen and standard error held
 * in memory, and gives it back on destruction, exit, a crash signal or suspension. The constructor
 * saves the settings once; enter() applies raw mode and may run again, and restoreTerminal() is
 * the shared way back, acting once after each enter(). The handlers for resizing and continuing
 * only set flags in `state` and wake the main loop, which collects them with takeEvents(). After a
 * `continued` event the caller must call enter() before it writes.
 */
#include "host/terminal/terminal_mode.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace host::terminal {
namespace {
constexpr char kEnterSequence[] = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
// A frame may have been cut off half-way, so a synchronized update is ended and the colours are
// reset before the alternate screen is left.
constexpr char kLeaveSequence[] = "\x1b[?2026l\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l";

// Signal handlers can reach nothing but process-wide state, and the terminal is the
// process's: this is the one place that keeps it. Only async-signal-safe calls touch it.
struct TerminalState {
  bool active = false;
  bool atexitInstalled = false;
  termios original{};
  volatile sig_atomic_t gone = 0;  // the terminal went away
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  // Starts at 1, so that restoreTerminal() does nothing before the first enter().
  volatile sig_atomic_t restored = 1;
  // While the alternate screen shows, messages to standard error are kept here and shown on
  // the normal screen afterwards, where they stay readable.
  int savedStderr = -1;
  int heldStderr = -1;
  std::array<struct sigaction, NSIG> previous{};
};
TerminalState state;

constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void writeAll(const char* bytes, size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(STDOUT_FILENO, bytes, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    bytes += done;
    n -= size_t(done);
  }
}

void holdStderr() {
  // Also returns while messages are already held, as the memory file is no terminal, so a second
  // enter() without a restore between does not nest.
  if (!isatty(STDERR_FILENO)) return;
  const int held = memfd_create("vornapc-messages", MFD_CLOEXEC);
  if (held < 0) return;
  state.savedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (state.savedStderr < 0 || dup2(held, STDERR_FILENO) < 0) {
    close(held);
    if (state.savedStderr >= 0) close(state.savedStderr);
    state.savedStderr = -1;
    return;
  }
  // Set last: releaseStderr() goes by it and leaves standard error alone if the holding failed.
  state.heldStderr = held;
}

// Safe inside a signal handler: dup2, lseek, read, write and close only.
void releaseStderr() {
  if (state.heldStderr < 0) return;
  dup2(state.savedStderr, STDERR_FILENO);
  close(state.savedStderr);
  // Writing the messages left the shared file offset at their end, so reading them starts with a
  // rewind.
  lseek(state.heldStderr, 0, SEEK_SET);
  char buffer[512];
  ssize_t n = 0;
  while ((n = ::read(state.heldStderr, buffer, sizeof buffer)) > 0) {
    if (::write(STDERR_FILENO, buffer, size_t(n)) != n) break;
  }
  close(state.heldStderr);
  state.heldStderr = state.savedStderr = -1;
}

// Safe inside a signal handler: write(2), tcsetattr(3) and the above only.
void restoreTerminal() {
  if (state.restored) return;
  // Set before the work, so that a signal arriving during it does not run it again.
  state.restored = 1;
  writeAll(kLeaveSequence, sizeof kLeaveSequence - 1);
  // TCSAFLUSH also drops unread keys, which would otherwise reach the shell.
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &state.original);
  releaseStderr();
}

void raiseAsBefore(int sig) {
  sigaction(sig, &state.previous[size_t(sig)], nullptr);
  raise(sig);
}

void onCrashSignal(int sig) {
  restoreTerminal();
  raiseAsBefore(sig);  // the default (or a sanitizer's) action: a core, a report
}

void onResize(int) {
  state.resized = 1;
  StopSignals::wake();
}

void onSuspend(int) {
  restoreTerminal();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  // SIGTSTP is blocked while its own handler runs; without this, raise() would leave it pending
  // and nothing would stop.
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  struct sigaction again {};
  again.sa_handler = onSuspend;
  sigemptyset(&again.sa_mask);
  sigaction(SIGTSTP, &again, nullptr);
  state.continued = 1;
  StopSignals::wake();
}

void onContinue(int) {
  state.continued = 1;
  StopSignals::wake();
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, &state.previous[size_t(sig)]);
}

void uninstall(int sig) {
  sigaction(sig, &state.previous[size_t(sig)], nullptr);
}

constexpr std::array<int, 3> kOtherSignals = {SIGWINCH, SIGTSTP, SIGCONT};

void atExit() {
  restoreTerminal();
}

termios rawMode(const termios& original) {
  termios raw = original;
  // With ICRNL cleared Enter arrives as 0Dh, not 0Ah, and with IXON cleared Ctrl+S and Ctrl+Q
  // reach the guest.
  raw.c_iflag &= tcflag_t(~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON));
  raw.c_lflag &= tcflag_t(~(ECHO | ECHONL | ICANON | IEXTEN));
  // Ctrl+C, Ctrl+Z and Ctrl+\ go to the guest (DOS has its own ^C); signals sent by other
  // means still reach us.
  raw.c_lflag |= ISIG;
  raw.c_cc[VINTR] = _POSIX_VDISABLE;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}
}  // namespace

bool TerminalMode::available() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

TerminalMode::TerminalMode() {
  if (state.active) throw std::runtime_error("the terminal is already in use");
  if (!available()) throw std::runtime_error("standard input and output are not a terminal");
  if (tcgetattr(STDIN_FILENO, &state.original) != 0) {
    throw std::runtime_error(std::string("cannot read the terminal's settings: ") +
                             std::strerror(errno));
  }
  stopSignals_.emplace(restoreTerminal);
  state.gone = 0;
  state.resized = 0;
  state.continued = 0;
  state.active = true;
  // SA_NODEFER lets raiseAsBefore() deliver the signal at once, and SA_RESETHAND makes a repeat of
  // it during the restoring end the process instead of recursing.
  for (int sig : kCrashSignals) install(sig, onCrashSignal, SA_RESETHAND | SA_NODEFER);
  install(SIGWINCH, onResize, SA_RESTART);
  install(SIGTSTP, onSuspend, SA_RESTART);
  install(SIGCONT, onContinue, SA_RESTART);
  // An atexit handler cannot be removed, so one serves later TerminalModes too; `restored` keeps
  // it idle when none is active.
  if (!state.atexitInstalled) {
    std::atexit(atExit);
    state.atexitInstalled = true;
  }
  enter();
}

TerminalMode::~TerminalMode() {
  restoreTerminal();
  for (int sig : kCrashSignals) uninstall(sig);
  for (int sig : kOtherSignals) uninstall(sig);
  state.active = false;
}

void TerminalMode::enter() {
  const termios raw = rawMode(state.original);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  // Set before the sequence goes out, so that a signal half-way through still has it undone.
  state.restored = 0;
  writeAll(kEnterSequence, sizeof kEnterSequence - 1);
  holdStderr();
}

TerminalSize TerminalMode::size() const {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
    return {80, 24};
  }
  return {ws.ws_col, ws.ws_row};
}

std::optional<TerminalSize> TerminalMode::cellPixels() const {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0 ||
      ws.ws_xpixel == 0 || ws.ws_ypixel == 0) {
    return std::nullopt;
  }
  // Whole pixels, and at least 1: 1605 pixels over 160 columns give 10.
  return TerminalSize{std::max(1, ws.ws_xpixel / ws.ws_col), std::max(1, ws.ws_ypixel / ws.ws_row)};
}

int TerminalMode::wakeDescriptor() const {
  return stopSignals_->wakeDescriptor();
}

TerminalEvents TerminalMode::takeEvents() {
  // Drained before the flags are read; the other way round, the wake-up for a flag set in between
  // would be thrown away.
  stopSignals_->drain();
  TerminalEvents events;
  events.signal = StopSignals::received();
  events.stop = state.gone || events.signal != 0;
  events.resized = state.resized;
  events.continued = state.continued;
  state.resized = 0;
  state.continued = 0;
  return events;
}

void TerminalMode::write(std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    const ssize_t done = ::write(STDOUT_FILENO, p, n);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0 && errno == EAGAIN) {
      // A terminal that is behind gets up to 100 ms to make room before the next try; giving up
      // could cut an escape sequence in two.
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, 100);
      continue;
    }
    if (done <= 0) {
      state.gone = 1;
      return;
    }
    p += done;
    n -= size_t(done);
  }
}

}  // namespace host::terminal
