// FRAMETST [LATE]: the saver's timer frame finder (saver/timer_frame.h) on a real BIOS. The
// layout is measured as VORNA measures it at installation (saver/dos/timer_probe.cpp); then
// for 20 ticks an INT 1Ch hook asks the finder for the frame and compares it with where an
// INT 08h hook saw the frame arrive. LATE puts a tick hook in front of it after the measure,
// one that calls it with PUSHF and CALL FAR, as a program loaded after the saver would.
// FRAMETST.TXT gets: distance D return SSSS:OOOO fixed F checked C accepted A right R (A frames
// taken for the timer's, R of them where the timer frame really was).
#include "dos/rig/report.h"
#include "dos/runtime/hook.h"
#include "saver/dos/timer_probe.h"

VPC_DOS_HOOK(frametstTimerEntry, frametstTimer);
VPC_DOS_HOOK(frametstTickEntry, frametstTick);

extern "C" char frametstLateEntry[], frametstLatePrevious[];
asm(".pushsection .text.frametst_late, \"ax\", @progbits\n"
    "  .balign 4\n"
    "  .globl frametstLatePrevious\n"
    "frametstLatePrevious: .long 0\n"
    "  .globl frametstLateEntry\n"
    "frametstLateEntry:\n"
    "  pushfw\n"
    "  lcallw *%cs:frametstLatePrevious\n"
    "  iret\n"
    ".popsection\n");

namespace {

constexpr int kChecks = 20;

struct State {
  saver::TimerFrameLayout layout;
  uint16_t timerSp = 0;  // this tick's frame, as the INT 08h hook saw it
  bool timerSeen = false;
  int checked = 0, accepted = 0, right = 0;
};
State state;

uint16_t offsetOf(const char* code) {
  return uint16_t(reinterpret_cast<uintptr_t>(code));
}

}  // namespace

extern "C" int frametstTimer(dos::HookFrame& f) {
  state.timerSp = f.sp;
  state.timerSeen = true;
  return 1;
}

extern "C" int frametstTick(dos::HookFrame& f) {
  if (state.timerSeen && state.checked < kChecks) {
    ++state.checked;
    const saver::TickEntry entry{f.sp, f.flags, {f.cs, f.ip}};
    if (const std::optional<uint16_t> at = saver::timerFrameOffset(state.layout, entry)) {
      const saver::FrameWords words{dos::peek16(f.ss, *at), dos::peek16(f.ss, uint16_t(*at + 2)),
                                    dos::peek16(f.ss, uint16_t(*at + 4))};
      if (saver::isTimerFrame(state.layout, entry, words)) {
        ++state.accepted;
        if (*at == state.timerSp) ++state.right;
      }
    }
  }
  state.timerSeen = false;
  return 1;
}

extern "C" int dosMain(uint16_t psp) {
  const dos::CommandTail tail = dos::commandTail(psp);
  const bool late = tail.length >= 5 && tail.text[1] == 'L';
  state.layout = saver::dos::probeTimerFrame();

  const uint32_t timer = dos::getVector(0x08), tick = dos::getVector(0x1C);
  dos::writeCode32(frametstTimerEntry_previous, timer);
  dos::writeCode32(frametstTickEntry_previous, tick);
  const uint16_t cs = dos::codeSegment();
  dos::setVector(0x1C, dos::farPointer(cs, offsetOf(frametstTickEntry)));
  if (late) {
    dos::writeCode32(frametstLatePrevious, dos::getVector(0x1C));
    dos::setVector(0x1C, dos::farPointer(cs, offsetOf(frametstLateEntry)));
  }
  dos::setVector(0x08, dos::farPointer(cs, offsetOf(frametstTimerEntry)));
  const uint16_t start = dos::peek16(0x40, 0x6C);
  while (state.checked < kChecks && uint16_t(dos::peek16(0x40, 0x6C) - start) < kChecks + 10) {
    asm volatile("hlt");
  }
  dos::setVector(0x08, timer);
  dos::setVector(0x1C, tick);

  rig::Report r;
  r.add("distance ");
  r.addNumber(state.layout.distance);
  r.add(" return ");
  r.addHex(state.layout.tickReturn.segment, 4);
  r.add(":");
  r.addHex(state.layout.tickReturn.offset, 4);
  r.add(" fixed ");
  r.addNumber(state.layout.tickReturnFixed ? 1 : 0);
  r.add(" checked ");
  r.addNumber(uint32_t(state.checked));
  r.add(" accepted ");
  r.addNumber(uint32_t(state.accepted));
  r.add(" right ");
  r.addNumber(uint32_t(state.right));
  r.add("\r\n");
  return r.writeTo("FRAMETST.TXT") ? 0 : 1;
}
