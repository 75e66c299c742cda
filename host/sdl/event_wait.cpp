/*
 * Lets a caller sleep until window events may be there or time is nearly up, by one of two routes
 * chosen once in the constructor. A false return can come early, so callers must look at the clock
 * and wait again.
 */
#include "host/sdl/event_wait.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <ctime>

#include "host/render/precise_sleep.h"

namespace host::sdl {
namespace {
constexpr int64_t kMillisecond = 1000000;
constexpr int kLongestWaitMs = 1000;
}  // namespace

EventWaiter::EventWaiter(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    displayConnection_ = ConnectionNumber(info.info.x11.display);
  }
}

bool EventWaiter::wait(int64_t nanos) {
  // Whatever the display server sent already is read now; only then may we sleep on it.
  SDL_PumpEvents();
  // Events already in SDL's queue no longer show on the connection, so ppoll would sleep past
  // them.
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
  if (nanos <= 0) return false;
  if (displayConnection_ >= 0) {
    pollfd connection{displayConnection_, POLLIN, 0};
    const timespec timeout{time_t(nanos / 1000000000), long(nanos % 1000000000)};
    return ppoll(&connection, 1, &timeout, nullptr) > 0;
  }
  if (nanos > 2 * kMillisecond) {
    // Wakes early on purpose: 16.7 ms gives a 15 ms wait, and the caller's next call sleeps the
    // remaining 1.7 ms precisely.
    const int ms = int(std::min<int64_t>((nanos - kMillisecond) / kMillisecond, kLongestWaitMs));
    return SDL_WaitEventTimeout(nullptr, ms) == 1;
  }
  render::sleepNanos(nanos);
  return false;
}

}  // namespace host::sdl
