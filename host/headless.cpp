#include "host/headless.h"

#include <chrono>
#include <thread>

namespace host {

void HeadlessFrontend::sleepUntil(machine::Machine& m, uint64_t until) {
  const int64_t nanos = m.clock().hostNanosUntil(until);
  if (nanos > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(nanos));
}

}  // namespace host
