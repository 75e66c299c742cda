/*
 * Runs a machine in the terminal: frames leave through `screen_`, `out_` and `mode_`, while bytes
 * from standard input become keys in `decoder_` and are handed to the guest's keyboard one at a
 * time. A frame that comes before the screen is due is skipped, and `framePending_` has
 * sleepUntil() make up for it. Signals and resizes are handled first in present(), in pollInput()
 * and on each round of sleepUntil(). A signal, a hang-up or a key that switches the machine off is
 * passed on as a thrown machine::PowerOff, which callers must expect.
 */
#include "host/terminal/terminal_frontend.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "host/render/precise_sleep.h"

namespace host::terminal {
namespace {
int64_t hostNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TerminalCaps chosenCaps(const TerminalOptions& options) {
  TerminalCaps caps = detectTerminalCaps();
  if (options.pictures) caps.pictures = *options.pictures;
  return caps;
}
}  // namespace

// How long each line of the start is shown.
constexpr int64_t kHintNanos = 5'000'000'000;
constexpr char kKeyHint[] =
    " vornapc: Ctrl+F9 or Ctrl+] switches the machine off, Ctrl+F12 is Ctrl+Alt+Del";
// Two columns and four rows of pixels a cell: the bitmap fonts' strokes still show.
constexpr TerminalSize kLegible{160, 50};

TerminalFrontend::TerminalFrontend(TerminalOptions options)
    : options_(options),
      screen_(chosenCaps(options), options.aspect43),
      hintUntil_(options.keyHint ? hostNanos() + kHintNanos : 0) {
  render::requestPreciseWakeups();
  const TerminalSize size = mode_.size();
  screen_.setSize(size, mode_.cellPixels());
  // A 4:3 picture 160 cells wide is 60 rows high.
  const TerminalSize legible{kLegible.columns, options.aspect43 ? 60 : kLegible.rows};
  // One dimension falling short is enough: at 160x50 the hint shows with the 4:3 aspect, which
  // needs 60 rows, but not without it.
  if (options.sizeHint && screen_.caps().pictures == PictureMode::kSymbols &&
      (size.columns < legible.columns || size.rows < legible.rows)) {
    sizeHint_ = " vornapc: dialogs need " + std::to_string(legible.columns) + "x" +
                std::to_string(legible.rows) + " to be legible (this is " +
                std::to_string(size.columns) + "x" + std::to_string(size.rows) + ")" +
                (options.zoomKey ? "; Ctrl+F11 zooms in" : "");
    // Follows the key hint instead of hiding behind it: with both on, the keys show for seconds 0
    // to 5 and the size for 5 to 10.
    sizeHintUntil_ = std::max(hintUntil_, hostNanos()) + kHintNanos;
  }
}

std::string TerminalFrontend::hint(int64_t now) const {
  if (now < hintUntil_) return kKeyHint;
  if (now < sizeHintUntil_) return sizeHint_;
  return {};
}

TerminalFrontend::~TerminalFrontend() {
  if (!options_.verbose) return;
  // Goes to standard error, which the terminal mode shows once the normal screen is back.
  const TerminalSize size = screen_.size();
  std::fprintf(stderr, "vornapc: terminal %dx%d: %llu bytes in %llu frames (%llu a frame)\n",
               size.columns, size.rows, static_cast<unsigned long long>(bytesSent_),
               static_cast<unsigned long long>(framesSent_),
               static_cast<unsigned long long>(framesSent_ ? bytesSent_ / framesSent_ : 0));
}

void TerminalFrontend::handleEvents() {
  const TerminalEvents events = mode_.takeEvents();
  if (events.stop) {
    // Kept before the throw, so that stopSignal() can still name the signal afterwards; 0 if only
    // the terminal went away.
    stopSignal_ = events.signal;
    throw machine::PowerOff{};
  }
  // A suspension may have given the normal screen back, so raw mode and the alternate screen must
  // return before anything is drawn.
  if (events.continued) mode_.enter();
  if (events.resized || events.continued) {
    screen_.setSize(mode_.size(), mode_.cellPixels());
    screen_.forget();
    out_.clear();
    screen_.redraw(hostNanos(), out_);  // the last picture at once in its new place
    send();
  }
}

void TerminalFrontend::present(machine::Machine& m) {
  handleEvents();
  const int64_t now = hostNanos();
  // A skipped frame is not stored: catchUp() later calls here again and draws the machine as it is
  // by then.
  framePending_ = !screen_.due(now);
  if (framePending_) return;
  screen_.setHint(hint(now));
  out_.clear();
  screen_.update(m, now, out_);
  send();
}

// Under the real clock the host is not woken for the retraces whose frames the screen would
// leave out; the virtual clock goes on offering every retrace, as scripts expect.
uint64_t TerminalFrontend::nextFrameWanted(const machine::Machine& m) const {
  if (m.clock().isVirtual()) return m.now();
  // The wait is in host nanoseconds and is turned into the machine clock's counts; std::max keeps
  // the answer from lying in the past.
  const int64_t wait = screen_.dueAt() - hostNanos();
  return wait > 0 ? std::max(m.now(), m.clock().hostCountsIn(wait)) : m.now();
}

void TerminalFrontend::catchUp(machine::Machine& m) {
  if (framePending_ && screen_.due(hostNanos())) present(m);
}

void TerminalFrontend::send() {
  if (out_.empty()) return;
  mode_.write(out_);
  bytesSent_ += out_.size();
  ++framesSent_;
}

void TerminalFrontend::readInput() {
  char buffer[256];
  for (;;) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0) break;
    // Bytes still waiting at a hang-up are read first; the machine ends only once none are left.
    if (in.revents & (POLLHUP | POLLERR | POLLNVAL) && !(in.revents & POLLIN)) {
      throw machine::PowerOff{};  // the terminal hung up
    }
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
    if (n <= 0) throw machine::PowerOff{};
    decoder_.feed(std::string_view(buffer, size_t(n)), hostNanos());
    if (size_t(n) < sizeof buffer) break;
  }
  // Comes after the reading, so that the rest of an escape sequence already waiting joins its Esc
  // before the timeout is judged.
  decoder_.expire(hostNanos());
}

bool TerminalFrontend::feedKey(machine::Machine& m) {
  std::deque<TerminalKey>& keys = decoder_.keys();
  if (keys.empty() || !m.keyBufferEmpty() || m.keyboard().hasPending()) return false;
  const TerminalKey key = keys.front();
  keys.pop_front();
  switch (hostKeyFor(key)) {
    case HostKey::kPowerOff:
      throw machine::PowerOff{};
    case HostKey::kCtrlAltDel: {
      KeyStroke del{machine::scan::kDelete};
      del.ctrl = del.alt = del.extended = true;
      queueKeyStroke(m.keyboard(), del);
      return true;
    }
    case HostKey::kZoom:
      if (!options_.zoomKey) break;
      screen_.zoomNext();
      // The key is used up, but the guest got nothing, so sleepUntil() must not return for it.
      return false;
    case HostKey::kNone:
      break;
  }
  queueTerminalKey(m.keyboard(), key);
  return true;
}

void TerminalFrontend::pollInput(machine::Machine& m) {
  handleEvents();
  readInput();
  feedKey(m);
}

void TerminalFrontend::sleepUntil(machine::Machine& m, uint64_t until) {
  for (;;) {
    handleEvents();
    readInput();
    if (feedKey(m)) return;
    catchUp(m);
    int64_t nanos = m.clock().hostNanosUntil(until);
    if (nanos <= 0) return;
    // A frame left out is shown when it is due, not at the next frame of an idle guest.
    if (framePending_) nanos = std::min(nanos, std::max<int64_t>(0, screen_.dueAt() - hostNanos()));
    const int64_t expiry = decoder_.expiryDue();
    // An overdue expiry gives 0, as ppoll() rejects a negative timeout; readInput() then ends the
    // waiting sequence on the next round.
    if (expiry >= 0) nanos = std::max<int64_t>(0, std::min(nanos, expiry - hostNanos()));
    // Watching the wake descriptor lets a signal that arrives just before ppoll() still cut the
    // sleep short.
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {mode_.wakeDescriptor(), POLLIN, 0}};
    const timespec timeout{time_t(nanos / 1000000000), long(nanos % 1000000000)};
    ppoll(fds, 2, &timeout, nullptr);
  }
}

}  // namespace host::terminal
