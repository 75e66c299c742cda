#pragma once
// Waiting for window events with a timeout to the microsecond (the machine's retrace lasts 32
// of them): on X11 on the display connection itself; elsewhere with SDL's wait in whole
// milliseconds and a precise sleep for the last one.
#include <SDL.h>

#include <cstdint>

namespace host::sdl {

class EventWaiter {
 public:
  explicit EventWaiter(SDL_Window* window);
  // Returns once events may be waiting (true) or `nanos` have passed (false).
  bool wait(int64_t nanos);

 private:
  int displayConnection_ = -1;
};

}  // namespace host::sdl
