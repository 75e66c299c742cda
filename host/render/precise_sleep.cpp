/*
 * Sleeps for a given time and, on Linux, asks for tighter timer wake-ups.
 */
#include "host/render/precise_sleep.h"

#include <time.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace host::render {

void requestPreciseWakeups() {
#if defined(__linux__)
  // One nanosecond of slack for the calling thread; 0 would restore the default.
  prctl(PR_SET_TIMERSLACK, 1UL);
#endif
}

void sleepNanos(int64_t nanos) {
  if (nanos <= 0) return;
  timespec wait{time_t(nanos / 1000000000), long(nanos % 1000000000)};
  // A signal leaves the unslept time in `wait`, so the loop sleeps just the remainder.
  while (nanosleep(&wait, &wait) != 0) {
  }
}

}  // namespace host::render
