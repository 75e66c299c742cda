#include "host/terminal/terminal_frontend.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

#include "host/render/display.h"
#include "host/render/precise_sleep.h"

namespace host::terminal {
namespace {
int64_t hostNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

TerminalFrontend::TerminalFrontend(TerminalOptions options)
    : options_(options), size_(mode_.size()) {
  render::requestPreciseWakeups();
}

void TerminalFrontend::handleEvents() {
  const TerminalEvents events = mode_.takeEvents();
  if (events.stop) {
    stopSignal_ = events.signal;
    throw machine::PowerOff{};
  }
  if (events.continued) mode_.enter();
  if (events.resized || events.continued) {
    size_ = mode_.size();
    relayout_ = true;
    painter_.forget();
    if (seenFrame_) repaint({});  // show the last picture at once in its new place
  }
}

void TerminalFrontend::present(machine::Machine& m) {
  handleEvents();
  const render::DisplayChange change = tracker_.update(m);
  seenFrame_ = true;
  repaint(change);
}

void TerminalFrontend::repaint(const render::DisplayChange& change) {
  if (change.paletteChanged || relayout_) palette_ = render::rgbPalette(tracker_.dac());
  const bool whole = relayout_ || change.pictureResized || change.paletteChanged;
  TerminalCursor cursor;
  if (tracker_.showsGraphics()) {
    if (relayout_ || change.pictureResized) {
      graphics_.layout(size_, render::kGraphicsWidth, render::kGraphicsHeight, options_.aspect43,
                       grid_);
    }
    const render::PixelRect all{0, 0, render::kGraphicsWidth, render::kGraphicsHeight};
    if (!whole && change.changed.empty()) return;
    graphics_.update(tracker_.frame(), palette_, whole ? all : change.changed, grid_);
  } else {
    if (!whole && change.changed.empty()) return;
    const render::TextPage& page = tracker_.textPage();
    const TextViewport view = textViewport(page, size_);
    if (relayout_ || change.pictureResized || !(view == view_))
      grid_.resize(size_.columns, size_.rows);
    view_ = view;
    cursor = textCells(page, palette_, size_, view_, grid_);
  }
  relayout_ = false;
  out_.clear();
  painter_.paint(grid_, cursor, out_);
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
    if (in.revents & (POLLHUP | POLLERR | POLLNVAL) && !(in.revents & POLLIN)) {
      throw machine::PowerOff{};  // the terminal hung up
    }
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
    if (n <= 0) throw machine::PowerOff{};
    decoder_.feed(std::string_view(buffer, size_t(n)), hostNanos());
    if (size_t(n) < sizeof buffer) break;
  }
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
    int64_t nanos = m.clock().hostNanosUntil(until);
    if (nanos <= 0) return;
    const int64_t expiry = decoder_.expiryDue();
    if (expiry >= 0) nanos = std::max<int64_t>(0, std::min(nanos, expiry - hostNanos()));
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {mode_.wakeDescriptor(), POLLIN, 0}};
    const timespec timeout{time_t(nanos / 1000000000), long(nanos % 1000000000)};
    ppoll(fds, 2, &timeout, nullptr);
  }
}

}  // namespace host::terminal
