/*
 * Measures how the timer interrupt reaches INT 1Ch by hooking both vectors for a short while. The
 * two hook bodies advance a shared stage and record stack positions and return addresses as they
 * run, and the waiting loop ends once the stage reaches 3. The old vectors then go back and the
 * record is turned into a layout.
 */
#include "saver/dos/timer_probe.h"

#include "dos/runtime/hook.h"
#include "dos/runtime/services.h"

VPC_DOS_HOOK(saverTimerProbe, saverTimerProbeBody);
VPC_DOS_HOOK(saverTickProbe, saverTickProbeBody);

namespace {
// What the probes saw; they run only while probeTimerFrame waits.
struct Probing {
  int stage = 0;  // 0 waiting, 1 INT 08h, 2 INT 1Ch, 3 the next INT 1Ch
  saver::TimerProbe probe;
};
Probing probing;

uint16_t offsetOf(const char* code) {
  return uint16_t(reinterpret_cast<uintptr_t>(code));
}
}  // namespace

extern "C" int saverTimerProbeBody(dos::HookFrame& f) {
  if (probing.stage == 0) {
    probing.probe.timerSs = f.ss;
    probing.probe.timerSp = f.sp;
    probing.stage = 1;
  }
  return 1;
}

extern "C" int saverTickProbeBody(dos::HookFrame& f) {
  // A tick call that comes before the INT 08h probe has run is ignored, so both records belong to
  // the same timer interrupt.
  if (probing.stage == 1) {
    probing.probe.tickSs = f.ss;
    probing.probe.tickSp = f.sp;
    probing.probe.tickReturn = {f.cs, f.ip};
    probing.probe.tickFlags = f.flags;
    probing.stage = 2;
  } else if (probing.stage == 2) {
    probing.probe.nextTickReturn = {f.cs, f.ip};
    probing.stage = 3;
  }
  return 1;
}

namespace saver::dos {

TimerFrameLayout probeTimerFrame() {
  const uint32_t timer = ::dos::getVector(0x08), tick = ::dos::getVector(0x1C);
  ::dos::writeCode32(saverTimerProbe_previous, timer);
  ::dos::writeCode32(saverTickProbe_previous, tick);
  const uint16_t cs = ::dos::codeSegment();
  probing.stage = 0;
  ::dos::setVector(0x1C, ::dos::farPointer(cs, offsetOf(saverTickProbe)));
  ::dos::setVector(0x08, ::dos::farPointer(cs, offsetOf(saverTimerProbe)));
  const uint16_t start = ::dos::peek16(0x40, 0x6C);
  // The 16-bit difference survives a wrap of the tick count: from FFFEh to 0003h is 5.
  while (probing.stage < 3 && uint16_t(::dos::peek16(0x40, 0x6C) - start) < 10) {
    asm volatile("hlt");
  }
  ::dos::setVector(0x08, timer);
  ::dos::setVector(0x1C, tick);
  const CodeAddress entry{uint16_t(timer >> 16), uint16_t(timer)};
  if (probing.stage < 3) return {0, entry, {}, false};  // no tick came: never bend
  return measureTimerFrame(probing.probe, entry);
}

}  // namespace saver::dos
