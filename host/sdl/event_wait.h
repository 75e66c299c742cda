#pragma once
// Waiting for window events with a timeout to the microsecond (the machine's retrace lasts 32
// of them): on X11 on the display connection itself; elsewhere with SDL's wait in whole
// milliseconds and a precise sleep for the last one. SDL's own look for events costs several
// system calls even when nothing came, so on X11 it is made only when the connection has
// something, after a signal, and a few times a second (SDL turns SIGINT and SIGTERM into its
// quit event only when it looks).
#include <SDL.h>

#include <cstdint>

namespace host::sdl {

class EventWaiter {
 public:
  explicit EventWaiter(SDL_Window* window);
  // Brings what the display sent into SDL's queue, when it may have sent anything.
  void pump();
  // The next event in SDL's queue, without looking at the display again.
  bool next(SDL_Event& event);
  // Returns once events may be waiting (true) or `nanos` have passed (false).
  bool wait(int64_t nanos);

 private:
  bool queued() const;
  bool lookDue(int64_t now) const;
  void look(int64_t now);

  void* display_ = nullptr;  // the X11 connection (Display*), or null: SDL's look every time
  int displayConnection_ = -1;
  bool lookNow_ = true;     // a signal came, or nothing has been looked at yet
  int64_t nextLookAt_ = 0;  // host nanoseconds: the latest time for SDL's next look
};

}  // namespace host::sdl
