#include "saver/timer_frame.h"

namespace saver {
namespace {
constexpr uint16_t kFrameBytes = 6;
constexpr uint16_t kLongestLayout = 64;
// The rest of the BIOS timer handler behind its INT 1Ch: CLI, the pops, the end of interrupt,
// IRET; a PC BIOS and DOSBox need about a dozen bytes.
constexpr uint16_t kHandlerTail = 32;
// How far behind its entry the BIOS handler's INT 1Ch may lie for the two to count as one
// stretch of code.
constexpr uint16_t kHandlerHead = 256;

bool insideBiosTimerHandler(const TimerFrameLayout& layout, CodeAddress at) {
  const CodeAddress entry = layout.timerEntry, back = layout.tickReturn;
  if (at == entry || at == back) return true;
  const bool oneStretch = back.segment == entry.segment && back.offset >= entry.offset &&
                          back.offset - entry.offset <= kHandlerHead;
  return oneStretch && at.segment == entry.segment && at.offset >= entry.offset &&
         uint32_t{at.offset} <= uint32_t{back.offset} + kHandlerTail;
}
}  // namespace

TimerFrameLayout measureTimerFrame(const TimerProbe& probe, CodeAddress timerEntry) {
  TimerFrameLayout layout;
  layout.timerEntry = timerEntry;
  layout.tickReturn = probe.tickReturn;
  layout.tickReturnFixed = probe.nextTickReturn == probe.tickReturn;
  const uint16_t distance = uint16_t(probe.timerSp - probe.tickSp);
  if (probe.tickSs != probe.timerSs || (probe.tickFlags & kInterruptFlag) != 0 ||
      distance % 2 != 0 || distance < kFrameBytes || distance > kLongestLayout) {
    return layout;
  }
  layout.distance = distance;
  return layout;
}

std::optional<uint16_t> timerFrameOffset(const TimerFrameLayout& layout, const TickEntry& entry) {
  if (layout.distance == 0) return std::nullopt;
  if (uint32_t{entry.sp} + layout.distance + kFrameBytes > 0x10000) return std::nullopt;
  return uint16_t(entry.sp + layout.distance);
}

bool isTimerFrame(const TimerFrameLayout& layout, const TickEntry& entry, const FrameWords& frame) {
  if (!timerFrameOffset(layout, entry)) return false;
  if ((entry.ownFlags & kInterruptFlag) != 0) return false;
  if (layout.tickReturnFixed && entry.ownReturn != layout.tickReturn) return false;
  constexpr uint16_t kChecked = 0x8000 | kInterruptFlag | 0x0020 | 0x0008 | 0x0002;
  if ((frame.flags & kChecked) != (kInterruptFlag | 0x0002)) return false;
  return !insideBiosTimerHandler(layout, {frame.cs, frame.ip});
}

}  // namespace saver
