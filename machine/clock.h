#pragma once
// Machine time in PIT input counts (1,193,182 a second), from a virtual or the host's clock.
#include <cstdint>

namespace machine {

enum class ClockKind { kVirtual, kReal };

constexpr uint64_t kPitHz = 1193182;
constexpr uint64_t kTickCounts = 65536;  // channel 0 divisor: 18.2065 ticks a second
constexpr uint64_t kRetraceHz = 70;

constexpr uint64_t countsFromMicros(uint64_t us) {
  return us * kPitHz / 1000000;
}
constexpr uint64_t countsFromMillis(uint64_t ms) {
  return ms * kPitHz / 1000;
}
constexpr uint64_t countsFromSeconds(uint64_t s) {
  return s * kPitHz;
}
constexpr double secondsFromCounts(uint64_t c) {
  return double(c) / double(kPitHz);
}

class Clock {
 public:
  Clock(ClockKind kind, double speed);
  ClockKind kind() const { return kind_; }
  bool isVirtual() const { return kind_ == ClockKind::kVirtual; }
  uint64_t now() const { return now_; }
  void advance(uint64_t counts) { now_ += counts; }
  void jumpTo(uint64_t t) {
    if (t > now_) now_ = t;
  }
  // Real clock: catch up with the host's monotonic clock (never goes back).
  void syncToHost();
  // Real clock: host nanoseconds until machine time t (0 when it has passed).
  int64_t hostNanosUntil(uint64_t t) const;
  // Restart the host origin so that machine time goes on from now (after a reboot, say).
  void resetOrigin();
  // A virtual clock becomes a real one, going on from its present time.
  void followHost() {
    kind_ = ClockKind::kReal;
    resetOrigin();
  }
  // Machine time the host's clock has reached (real clock).
  uint64_t hostCounts() const;
  // Real clock: the machine time the host's clock reaches `nanos` host nanoseconds from now.
  uint64_t hostCountsIn(int64_t nanos) const;

 private:
  ClockKind kind_;
  double speed_;
  uint64_t now_ = 0;
  int64_t originNanos_ = 0;
  uint64_t originCounts_ = 0;
};

}  // namespace machine
