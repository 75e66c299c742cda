// FRAMETST [LATE]: the saver's timer frame finder (saver/timer_frame.h) on a real BIOS. Probes
// on INT 08h and INT 1Ch measure the layout over two ticks as VORNA does at installation;
// then for 20 ticks the INT 1Ch probe asks the finder for the frame and compares it with
// where INT 08h's probe saw the frame arrive. LATE puts a tick hook in front of the probe
// after the measure, one that calls it with PUSHF and CALL FAR, as a program loaded after
// the saver would. FRAMETST.TXT gets: distance D return SSSS:OOOO fixed F accepted A right R
// (A frames taken for the timer's, R of them where the timer frame really was).
#include "dos/runtime/hook.h"
#include "dos/runtime/services.h"
#include "saver/timer_frame.h"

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
  int stage = 0;  // 0 waiting, 1 INT 08h seen, 2 INT 1Ch seen, 3 the next INT 1Ch: measured
  saver::TimerProbe probe;
  saver::TimerFrameLayout layout;
  uint16_t timerSp = 0;  // this tick's frame, as INT 08h's probe saw it
  bool timerSeen = false;
  int checked = 0, accepted = 0, right = 0;
};
State state;

uint16_t offsetOf(const char* code) {
  return uint16_t(reinterpret_cast<uintptr_t>(code));
}

struct Report {
  char text[160] = {};
  uint16_t length = 0;
  void add(const char* s) {
    while (*s && length < sizeof text - 1) text[length++] = *s++;
  }
  void addNumber(uint32_t n) {
    char digits[11];
    int k = 0;
    do {
      digits[k++] = char('0' + n % 10);
      n /= 10;
    } while (n != 0);
    while (k > 0) text[length++] = digits[--k];
  }
  void addHex(uint16_t n) {
    for (int shift = 12; shift >= 0; shift -= 4)
      text[length++] = "0123456789ABCDEF"[(n >> shift) & 15];
  }
};

}  // namespace

extern "C" int frametstTimer(dos::HookFrame& f) {
  if (state.stage == 0) {
    state.probe.timerSs = f.ss;
    state.probe.timerSp = f.sp;
    state.stage = 1;
  }
  state.timerSp = f.sp;
  state.timerSeen = true;
  return 1;
}

extern "C" int frametstTick(dos::HookFrame& f) {
  const saver::CodeAddress returnsTo{f.cs, f.ip};
  if (state.stage == 1) {
    state.probe.tickSs = f.ss;
    state.probe.tickSp = f.sp;
    state.probe.tickReturn = returnsTo;
    state.probe.tickFlags = f.flags;
    state.stage = 2;
  } else if (state.stage == 2) {
    state.probe.nextTickReturn = returnsTo;
    state.stage = 3;
  } else if (state.stage == 4 && state.timerSeen && state.checked < kChecks) {
    ++state.checked;
    const saver::TickEntry entry{f.sp, f.flags, returnsTo};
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
  const uint32_t timer = dos::getVector(0x08), tick = dos::getVector(0x1C);
  dos::writeCode32(frametstTimerEntry_previous, timer);
  dos::writeCode32(frametstTickEntry_previous, tick);
  const uint16_t cs = dos::codeSegment();
  dos::setVector(0x1C, dos::farPointer(cs, offsetOf(frametstTickEntry)));
  dos::setVector(0x08, dos::farPointer(cs, offsetOf(frametstTimerEntry)));
  const uint16_t start = dos::peek16(0x40, 0x6C);
  while (state.stage < 3 && uint16_t(dos::peek16(0x40, 0x6C) - start) < 10) asm volatile("hlt");
  state.layout = saver::measureTimerFrame(state.probe, {uint16_t(timer >> 16), uint16_t(timer)});
  if (late) {
    dos::writeCode32(frametstLatePrevious, dos::getVector(0x1C));
    dos::setVector(0x1C, dos::farPointer(cs, offsetOf(frametstLateEntry)));
  }
  asm volatile("cli");
  state.stage = 4;
  asm volatile("sti");
  const uint16_t checking = dos::peek16(0x40, 0x6C);
  while (state.checked < kChecks && uint16_t(dos::peek16(0x40, 0x6C) - checking) < kChecks + 10) {
    asm volatile("hlt");
  }
  dos::setVector(0x08, timer);
  dos::setVector(0x1C, tick);

  Report r;
  r.add("distance ");
  r.addNumber(state.layout.distance);
  r.add(" return ");
  r.addHex(state.layout.tickReturn.segment);
  r.add(":");
  r.addHex(state.layout.tickReturn.offset);
  r.add(" fixed ");
  r.addNumber(state.layout.tickReturnFixed ? 1 : 0);
  r.add(" checked ");
  r.addNumber(uint32_t(state.checked));
  r.add(" accepted ");
  r.addNumber(uint32_t(state.accepted));
  r.add(" right ");
  r.addNumber(uint32_t(state.right));
  r.add("\r\n");
  const int file = dos::createFile("FRAMETST.TXT");
  if (file < 0) return 1;
  dos::writeFile(file, dos::dataSegment(), uint16_t(reinterpret_cast<uintptr_t>(r.text)), r.length);
  dos::closeFile(file);
  return 0;
}
