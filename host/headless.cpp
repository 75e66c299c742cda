#include "host/headless.h"

#include <time.h>

namespace host {

void HeadlessFrontend::sleepUntil(machine::Machine& m, uint64_t until) {
  const int64_t nanos = m.clock().hostNanosUntil(until);
  if (nanos <= 0) return;
  // Once only: a signal ends the sleep early, and the session then looks at it.
  const timespec ts{time_t(nanos / 1000000000), long(nanos % 1000000000)};
  nanosleep(&ts, nullptr);
}

}  // namespace host
