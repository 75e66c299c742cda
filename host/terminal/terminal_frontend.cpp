/*
 * Shows the machine's display in a terminal and passes typed keys to its keyboard. A frame goes
 * from the tracker, which finds what changed, to repaint, which sends either a whole sixel or
 * kitty picture or only what the cell painter finds necessary. Input goes from standard input
 * through the decoder's queue, and from there to the guest one key at a time. Terminal events are
 * handled first at every entry from the session; a stop, a hangup or the power-off key leaves by
 * throwing PowerOff.
 */
#include "host/terminal/terminal_frontend.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "host/render/display.h"
#include "host/render/precise_sleep.h"

namespace host::terminal {
namespace {
// The hint, the picture spacing and the decoder's expiry times are compared with one another's
// readings of this steady clock, so changes to the system time do not disturb them.
int64_t hostNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

// How long the host keys are named at the start.
constexpr int64_t kHintNanos = 5'000'000'000;
constexpr uint32_t kStatusForeground = 0x000000, kStatusBackground = 0xAAAAAA;

// Pictures (sixel, kitty) are whole frames: at most this many a second.
constexpr int64_t kPictureIntervalNanos = 1'000'000'000 / 25;

// size_ is read from mode_, so mode_ has to be declared before it in the class.
TerminalFrontend::TerminalFrontend(TerminalOptions options)
    : options_(options),
      size_(mode_.size()),
      hintUntil_(options.keyHint ? hostNanos() + kHintNanos : 0) {
  render::requestPreciseWakeups();
  TerminalCaps caps = detectTerminalCaps();
  // An explicit choice replaces whatever was detected, including the fallback to symbols inside
  // tmux.
  if (options.pictures) caps.pictures = *options.pictures;
  graphics_.setCaps(caps);
  painter_.setColourMode(caps.colours);
}

// The result is a colour or a palette index depending on the mode: 0xFF0000 stays as it is, or
// becomes 196 or 9. The painter is set to the same mode in the constructor and must stay in step.
uint32_t TerminalFrontend::cellColour(uint32_t rgb) const {
  switch (graphics_.caps().colours) {
    case ColourMode::kTrueColour:
      return rgb;
    case ColourMode::k256:
      return uint32_t(nearest256(rgb));
    case ColourMode::k16:
      return uint32_t(nearest16(rgb));
  }
  return rgb;
}

TerminalFrontend::~TerminalFrontend() {
  if (!options_.verbose) return;
  // Goes to standard error, which the terminal mode shows once the normal screen is back.
  std::fprintf(stderr, "vornapc: terminal %dx%d: %llu bytes in %llu frames (%llu a frame)\n",
               size_.columns, size_.rows, static_cast<unsigned long long>(bytesSent_),
               static_cast<unsigned long long>(framesSent_),
               static_cast<unsigned long long>(framesSent_ ? bytesSent_ / framesSent_ : 0));
}

std::string TerminalFrontend::statusLine() const {
  if (size_.rows < 2) return {};
  if (hostNanos() < hintUntil_) {
    return " vornapc: Ctrl+F9 or Ctrl+] switches the machine off, Ctrl+F12 is Ctrl+Alt+Del";
  }
  // With 24 rows, 23 remain for the page; a cursor on row 24, counted from 0, makes the view start
  // at row 2, and the line says 3-25.
  if (seenFrame_ && !tracker_.showsGraphics() && size_.rows - 1 < render::kTextRows) {
    const TextViewport view = textViewport(tracker_.textPage(), {size_.columns, size_.rows - 1});
    return " vornapc: " + std::to_string(size_.rows) + " rows show screen rows " +
           std::to_string(view.firstRow + 1) + "-" + std::to_string(view.firstRow + view.rows) +
           " of 25; a taller terminal shows them all";
  }
  return {};
}

void TerminalFrontend::handleEvents() {
  const TerminalEvents events = mode_.takeEvents();
  if (events.stop) {
    stopSignal_ = events.signal;
    throw machine::PowerOff{};
  }
  // The terminal mode has to be back before the size is read and the picture is drawn again.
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
  if (const std::string status = statusLine(); status != status_) {
    status_ = status;
    relayout_ = true;  // the machine's part grows or shrinks by the row
  }
  TerminalSize size = size_;
  if (!status_.empty()) size.rows -= 1;
  if (change.paletteChanged || relayout_) {
    palette_ = render::rgbPalette(tracker_.dac());
    for (size_t i = 0; i < palette_.size(); ++i) cellPalette_[i] = cellColour(palette_[i]);
  }
  // A new palette changes colours without changing any pixel's index, so the changed rectangle
  // alone would miss it.
  const bool whole = relayout_ || change.pictureResized || change.paletteChanged;
  TerminalCursor cursor;
  const bool pictures = graphics_.caps().pictures != PictureMode::kSymbols;
  if (tracker_.showsGraphics() && pictures) {
    if (relayout_ || change.pictureResized) {
      graphics_.layout(size_, render::kGraphicsWidth, render::kGraphicsHeight, options_.aspect43,
                       grid_);
    }
    picturePending_ = picturePending_ || whole || !change.changed.empty();
    // Returning here keeps picturePending_ and relayout_ set, so a change that comes too early is
    // not lost: a later call sends the newest frame, even if nothing has changed since, and still
    // clears the screen if that was due.
    if (!picturePending_ || hostNanos() < nextPictureAt_) return;
    out_ = "\x1b[?2026h";
    if (!pictureShown_ || relayout_) out_ += "\x1b[0m\x1b[?25l\x1b[2J";
    const TerminalSize cell = mode_.cellPixels();
    graphics_.picture(tracker_.frame(), palette_, cell.columns, cell.rows, out_);
    out_ += "\x1b[?2026l";
    relayout_ = false;
    pictureShown_ = true;
    picturePending_ = false;
    nextPictureAt_ = hostNanos() + kPictureIntervalNanos;
    painter_.forget();  // the cells under the picture are unknown to it now
    mode_.write(out_);
    bytesSent_ += out_.size();
    ++framesSent_;
    return;
  }
  pictureShown_ = false;
  if (tracker_.showsGraphics()) {
    if (relayout_ || change.pictureResized) {
      graphics_.layout(size, render::kGraphicsWidth, render::kGraphicsHeight, options_.aspect43,
                       grid_);
    }
    const render::PixelRect all{0, 0, render::kGraphicsWidth, render::kGraphicsHeight};
    if (!whole && change.changed.empty()) return;
    graphics_.update(tracker_.frame(), palette_, whole ? all : change.changed, grid_);
  } else {
    if (!whole && change.changed.empty()) return;
    const render::TextPage& page = tracker_.textPage();
    const TextViewport view = textViewport(page, size);
    // textCells writes only the cells inside the view. When the view moves or shrinks, the grid is
    // blanked first, or old characters would remain outside it.
    if (relayout_ || change.pictureResized || !(view == view_))
      grid_.resize(size.columns, size.rows);
    view_ = view;
    cursor = textCells(page, cellPalette_, size, view_, grid_);
  }
  relayout_ = false;
  out_.clear();
  if (status_.empty()) {
    painter_.paint(grid_, cursor, out_);
  } else {
    composed_.resize(size_.columns, size_.rows);
    // grid_ is one row shorter but equally wide, so the copy fills all rows but the last: 80 x 24
    // copies 1840 cells. grid_ itself stays free of the status line, as later partial updates
    // build on it.
    std::copy(grid_.cells.begin(), grid_.cells.end(), composed_.cells.begin());
    for (int col = 0; col < size_.columns; ++col) {
      TerminalCell& cell = composed_.at(col, size_.rows - 1);
      cell.glyph = size_t(col) < status_.size() ? char32_t(status_[size_t(col)]) : U' ';
      cell.foreground = cellColour(kStatusForeground);
      cell.background = cellColour(kStatusBackground);
    }
    painter_.paint(composed_, cursor, out_);
  }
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
    // A hangup with input still to read is not the end yet: those bytes are taken first.
    if (in.revents & (POLLHUP | POLLERR | POLLNVAL) && !(in.revents & POLLIN)) {
      throw machine::PowerOff{};  // the terminal hung up
    }
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
    if (n <= 0) throw machine::PowerOff{};
    decoder_.feed(std::string_view(buffer, size_t(n)), hostNanos());
    // A short read means the input is drained for now; a full buffer may have more behind it.
    if (size_t(n) < sizeof buffer) break;
  }
  decoder_.expire(hostNanos());
}

// Hands over one key, and only when the guest has taken the previous one from both the controller
// and its key buffer. Pasted text therefore waits in the decoder's queue instead of overrunning
// the guest. Returns whether a key was queued.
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

// Returns at the deadline, or earlier once a key has been fed, so that the guest can react to it.
// Each wake-up runs the whole round again, so it does not matter what ended the wait.
void TerminalFrontend::sleepUntil(machine::Machine& m, uint64_t until) {
  for (;;) {
    handleEvents();
    readInput();
    if (feedKey(m)) return;
    int64_t nanos = m.clock().hostNanosUntil(until);
    if (nanos <= 0) return;
    const int64_t expiry = decoder_.expiryDue();
    // An unfinished key sequence may fall due before the deadline: with 14 ms to go and expiry in
    // 5 ms, the wait is 5 ms, and readInput then expires it. A time already past gives 0, since
    // ppoll rejects a negative timeout.
    if (expiry >= 0) nanos = std::max<int64_t>(0, std::min(nanos, expiry - hostNanos()));
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {mode_.wakeDescriptor(), POLLIN, 0}};
    const timespec timeout{time_t(nanos / 1000000000), long(nanos % 1000000000)};
    ppoll(fds, 2, &timeout, nullptr);
  }
}

}  // namespace host::terminal
