#include "host/render/frame_pacing.h"

#include <algorithm>

#include "machine/clock.h"

namespace host::render {
namespace {
// One refresh, in the units credit is counted in (machine counts times refresh rate).
constexpr uint64_t kRefresh = machine::kPitHz;
constexpr uint64_t kMostCredit = 2 * kRefresh;
}  // namespace

FramePacing::FramePacing(int refreshHz)
    : refreshHz_(refreshHz <= 0 || uint64_t(refreshHz) >= machine::kRetraceHz ? 0 : refreshHz) {}

void FramePacing::accrue(uint64_t at) {
  if (!started_) {
    started_ = true;
    credit_ = kRefresh;
  } else if (at > last_) {
    // Capped before multiplying: a long pause cannot overflow.
    const uint64_t elapsed = std::min<uint64_t>(at - last_, kMostCredit);
    credit_ = std::min(credit_ + elapsed * uint64_t(refreshHz_), kMostCredit);
  }
  last_ = at;
}

bool FramePacing::take(uint64_t at) {
  if (refreshHz_ == 0) return true;
  accrue(at);
  if (credit_ < kRefresh) {
    due_ = true;
    return false;
  }
  credit_ -= kRefresh;
  due_ = false;
  return true;
}

void FramePacing::force(uint64_t at) {
  if (refreshHz_ == 0) return;
  accrue(at);
  credit_ -= std::min(credit_, kRefresh);
  due_ = false;
}

}  // namespace host::render
