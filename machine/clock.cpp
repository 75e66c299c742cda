/*
 * Converts between host time and machine counts by measuring from an origin pair, a host time and
 * the count at that moment. Speed scales the host time that has elapsed, so at speed 2 one host
 * second yields 2,386,364 counts.
 */
#include "machine/clock.h"

#include <algorithm>
#include <chrono>

namespace machine {
namespace {
int64_t hostMonotonicNanos() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// A speed of zero or less falls back to 1.0, which also keeps hostNanosUntil from dividing by
// zero.
Clock::Clock(ClockKind kind, double speed) : kind_(kind), speed_(speed > 0 ? speed : 1.0) {
  resetOrigin();
}

void Clock::resetOrigin() {
  originNanos_ = hostMonotonicNanos();
  originCounts_ = now_;
}

uint64_t Clock::hostCounts() const {
  const double elapsed = double(hostMonotonicNanos() - originNanos_) * speed_;
  return originCounts_ + uint64_t(elapsed * double(kPitHz) / 1e9);
}

void Clock::syncToHost() {
  if (kind_ == ClockKind::kReal) now_ = std::max(now_, hostCounts());
}

int64_t Clock::hostNanosUntil(uint64_t t) const {
  const uint64_t h = hostCounts();
  if (t <= h) return 0;
  return int64_t(double(t - h) * 1e9 / double(kPitHz) / speed_);
}

uint64_t Clock::hostCountsIn(int64_t nanos) const {
  if (nanos <= 0) return hostCounts();
  return hostCounts() + uint64_t(double(nanos) * speed_ * double(kPitHz) / 1e9);
}

}  // namespace machine
