#pragma once
// Which of the machine's 70 Hz frames a display refreshing more slowly can show: a 60 Hz
// monitor shows six of every seven, so only those are drawn and sent, each with the changes
// of the frames skipped before it. A frame is taken when a refresh's worth of time has
// accrued since the last one taken; what accrues is capped at two refreshes, so a pause
// (a key wait) never lets a burst of frames through afterwards.
#include <cstdint>

namespace host::render {

class FramePacing {
 public:
  // `refreshHz` of 0 or at least the retrace's 70 takes every frame.
  explicit FramePacing(int refreshHz);

  // Whether the frame offered at machine time `at` is to be shown; a frame not taken is due
  // (due() is true) until one is.
  bool take(uint64_t at);
  // The frame at `at` is shown whatever the time accrued (the last before a long sleep).
  void force(uint64_t at);
  bool due() const { return due_; }
  int refreshHz() const { return refreshHz_; }

 private:
  void accrue(uint64_t at);

  int refreshHz_;
  uint64_t last_ = 0;    // machine time of the last offer
  uint64_t credit_ = 0;  // time accrued, in machine counts times refreshHz
  bool started_ = false;
  bool due_ = false;
};

}  // namespace host::render
