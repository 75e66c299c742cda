#include "host/sdl/event_wait.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

#include "host/render/precise_sleep.h"

namespace host::sdl {
namespace {
constexpr int64_t kMillisecond = 1000000;
constexpr int kLongestWaitMs = 1000;
// A signal that came while the machine computed is seen this late at most.
constexpr int64_t kLookEvery = 100 * kMillisecond;

int64_t hostNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

EventWaiter::EventWaiter(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
#if VPC_HAVE_X11
    display_ = info.info.x11.display;
#endif
    displayConnection_ = ConnectionNumber(info.info.x11.display);
  }
}

bool EventWaiter::queued() const {
#if VPC_HAVE_X11
  // Events read on the way with a reply wait in Xlib's queue, not on the connection.
  return display_ != nullptr && XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0;
#else
  return false;
#endif
}

bool EventWaiter::lookDue(int64_t now) const {
  return display_ == nullptr || lookNow_ || now >= nextLookAt_ || queued();
}

void EventWaiter::look(int64_t now) {
  SDL_PumpEvents();
  lookNow_ = false;
  nextLookAt_ = now + kLookEvery;
}

void EventWaiter::pump() {
  const int64_t now = display_ != nullptr ? hostNanos() : 0;
  if (lookDue(now)) {
    look(now);
    return;
  }
  pollfd connection{displayConnection_, POLLIN, 0};
  if (poll(&connection, 1, 0) != 0) look(now);
}

bool EventWaiter::next(SDL_Event& event) {
  return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
}

bool EventWaiter::wait(int64_t nanos) {
  if (displayConnection_ < 0) {
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    if (nanos <= 0) return false;
  } else {
    // What Xlib read already is looked at now; what is still on the connection ends the wait
    // at once, and the caller's pump() reads it.
    const int64_t now = hostNanos();
    if (lookDue(now)) look(now);
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    if (nanos <= 0) return false;
    pollfd connection{displayConnection_, POLLIN, 0};
    const timespec timeout{time_t(nanos / 1000000000), long(nanos % 1000000000)};
    const int ready = ppoll(&connection, 1, &timeout, nullptr);
    if (ready < 0 && errno == EINTR) lookNow_ = true;  // SDL may have a quit event to make
    return ready != 0;
  }
  if (nanos > 2 * kMillisecond) {
    const int ms = int(std::min<int64_t>((nanos - kMillisecond) / kMillisecond, kLongestWaitMs));
    return SDL_WaitEventTimeout(nullptr, ms) == 1;
  }
  render::sleepNanos(nanos);
  return false;
}

}  // namespace host::sdl
