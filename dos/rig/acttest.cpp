// ACTTEST N: a resident saver in small, built from the saver's DOS handler pieces: the
// keyboard and disk handlers (a store of 0 and a far jump), the tick handler (count, threshold,
// colour text mode, the timer frame found as saver/timer_frame.h decides, the frame bent), the
// activation routine's entry and exit (dos/runtime/hook.h) on a resident stack. After N idle
// ticks in a colour text mode it saves the text screen and the cursor, shows a mode 13h screen
// until a key is read, then puts mode, text and cursor back. Vector 65h holds a far pointer to
// its count of activations, for the programs that test it (REGLOOP).
#include "dos/rig/args.h"
#include "dos/runtime/hook.h"
#include "saver/dos/timer_probe.h"

VPC_DOS_CODE_WORD(acttestIdleCount);
VPC_DOS_ZERO_AND_CHAIN(acttestKeyboard, acttestIdleCount);
VPC_DOS_ZERO_AND_CHAIN(acttestDisk, acttestIdleCount);
VPC_DOS_HOOK(acttestTick, acttestTickBody);

extern "C" {
uint16_t acttestSavedFrame[3];  // ip, cs, flags of the interrupted program
}
VPC_DOS_ACTIVATION(acttestActivation, acttestActivate, acttestSavedFrame);

namespace {

constexpr int8_t kLastColourTextMode = 3;
constexpr uint16_t kTextBytes = 4000;

// The resident part's state, in its data group.
struct Resident {
  int16_t threshold = 0;
  uint16_t busy = 0;
  uint8_t mode = 0, page = 0;
  uint16_t cursor = 0;
  uint16_t activations = 0;
  saver::TimerFrameLayout layout;
  uint8_t text[kTextBytes] = {};
};
Resident resident;

uint16_t offsetOf(const char* code) {
  return uint16_t(reinterpret_cast<uintptr_t>(code));
}

dos::Regs video(uint16_t ax, uint16_t bx = 0, uint16_t dx = 0) {
  dos::Regs r;
  r.ax = ax;
  r.bx = bx;
  r.dx = dx;
  dos::interrupt<0x10>(r);
  return r;
}

}  // namespace

// INT 1Ch, interrupts off: Part of the saver's tick handler, step by step.
extern "C" int acttestTickBody(dos::HookFrame& f) {
  if (resident.busy != 0) return 1;
  const int16_t count = int16_t(uint16_t(dos::readCode16(acttestIdleCount) + 1));
  dos::writeCode16(acttestIdleCount, uint16_t(count));
  if (count < resident.threshold) return 1;
  const dos::Regs r = video(0x0F00);
  const saver::TickEntry entry{f.sp, f.flags, {f.cs, f.ip}};
  const std::optional<uint16_t> at = saver::timerFrameOffset(resident.layout, entry);
  saver::FrameWords words;
  if (at) {
    words = {dos::peek16(f.ss, *at), dos::peek16(f.ss, uint16_t(*at + 2)),
             dos::peek16(f.ss, uint16_t(*at + 4))};
  }
  if (int8_t(r.al()) > kLastColourTextMode || !at ||
      !saver::isTimerFrame(resident.layout, entry, words)) {
    dos::writeCode16(acttestIdleCount, 0);
    return 1;
  }
  resident.mode = r.al();
  resident.page = uint8_t(r.bx >> 8);
  acttestSavedFrame[0] = words.ip;
  acttestSavedFrame[1] = words.cs;
  acttestSavedFrame[2] = words.flags;
  dos::poke16(f.ss, *at, offsetOf(acttestActivation));
  dos::poke16(f.ss, uint16_t(*at + 2), dos::codeSegment());
  // Busy from the bend on: the timer's IRET lets a pending interrupt in before the routine's
  // CLI, and a tick there must not arm again over the kept frame.
  resident.busy = 1;
  return 1;  // the tick goes on to the handler before, as the saver's does
}

extern "C" void acttestActivate() {
  resident.busy = 1;
  resident.cursor = video(0x0300, uint16_t(resident.page << 8)).dx;
  for (uint16_t i = 0; i < kTextBytes; ++i) resident.text[i] = dos::peek(0xB800, i);
  asm volatile("sti");
  video(0x0013);
  dos::fill(0xA000, 0, uint8_t(resident.activations + 40), 64000);
  dos::Regs key;
  key.ax = 0x0000;
  dos::interrupt<0x16>(key);
  asm volatile("cli");
  video(resident.mode);
  for (uint16_t i = 0; i < kTextBytes; ++i) dos::poke(0xB800, i, resident.text[i]);
  video(0x0200, uint16_t(resident.page << 8), resident.cursor);
  ++resident.activations;
  resident.busy = 0;
}

extern "C" int dosMain(uint16_t psp) {
  const rig::Words w = rig::splitTail(dos::commandTail(psp));
  uint32_t ticks = 0;
  if (w.count != 1 || !rig::parseDecimal(w.word[0], ticks) || ticks < 1 || ticks > 30000) {
    dos::printString("usage: ACTTEST N   (activation after N idle ticks)\r\n$");
    return 2;
  }
  resident.threshold = int16_t(ticks);
  resident.layout = saver::dos::probeTimerFrame();
  const uint16_t cs = dos::codeSegment();
  dos::setVector(0x65,
                 dos::farPointer(dos::dataSegment(),
                                 uint16_t(reinterpret_cast<uintptr_t>(&resident.activations))));
  dos::writeCode32(acttestTick_previous, dos::getVector(0x1C));
  dos::writeCode32(acttestKeyboard_previous, dos::getVector(0x09));
  dos::writeCode32(acttestDisk_previous, dos::getVector(0x13));
  dos::setVector(0x1C, dos::farPointer(cs, offsetOf(acttestTick)));
  dos::setVector(0x09, dos::farPointer(cs, offsetOf(acttestKeyboard)));
  dos::setVector(0x13, dos::farPointer(cs, offsetOf(acttestDisk)));
  dos::printString("ACTTEST loaded.\r\n$");
  dos::keepResident(dos::residentParagraphs(psp), 0);
}
