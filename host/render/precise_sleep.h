#pragma once
// Sleeping to the microsecond: the machine's retrace is visible for 32 microseconds, so a
// wake-up the kernel allows to be 50 late (its default timer slack) can miss it.
#include <cstdint>

namespace host::render {

// Asks the kernel to wake this process as close to its timers as it can.
void requestPreciseWakeups();
// Sleeps `nanos` nanoseconds (nothing for 0 or less).
void sleepNanos(int64_t nanos);

}  // namespace host::render
