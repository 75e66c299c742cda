// VORNA on a real PC: the installation and the resident handlers, from the pieces of
// dos/runtime/hook.h. The keyboard and disk handlers are a store of 0 into the idle count
// (a word of the code segment) and a far jump; the tick handler and the activation routine are
// C++ bodies behind asm entries that save every 32-bit register, the segment registers and the
// flags, and run on the resident stack (the data group's, which stays resident with the
// program). The decisions are those of vornapc's handlers (saver/handlers.cpp): busy flag,
// count, signed threshold, colour text mode, the timer frame found as saver/timer_frame.h
// decides; the show is the same runAnimation over the same storage.
#include <string>

#include "dos/runtime/hook.h"
#include "dos/runtime/services.h"
#include "figures/animation.h"
#include "platform/services.h"
#include "saver/dos/timer_probe.h"
#include "saver/messages.h"
#include "saver/resident.h"

VPC_DOS_CODE_WORD(vornaIdleCount);
VPC_DOS_ZERO_AND_CHAIN(vornaKeyboard, vornaIdleCount);
VPC_DOS_ZERO_AND_CHAIN(vornaDisk, vornaIdleCount);
VPC_DOS_HOOK(vornaTick, vornaTickBody);
extern "C" {
extern char __stack_bottom[];
uint16_t vornaSavedFrame[3];  // ip, cs, flags of the interrupted program
}
VPC_DOS_ACTIVATION(vornaActivation, vornaActivate, vornaSavedFrame);

namespace saver {
namespace {

constexpr int16_t kTicksPerMinute = 1080;
constexpr int8_t kLastColourTextMode = 3;
static_assert(kLoadedMessage[kLoadedMessageDelayAt] == '2');

// What the handlers keep beyond the two blocks of the image: where those are, and the timer
// frame's layout. In the data group, which stays resident.
struct Resident {
  ResidentSegments blocks;
  uint16_t psp = 0, endSegment = 0;
  TimerFrameLayout layout;
};
Resident resident;

uint16_t offsetOf(const char* code) {
  return uint16_t(reinterpret_cast<uintptr_t>(code));
}

::dos::Regs video(uint16_t ax, uint16_t bx = 0, uint16_t dx = 0) {
  ::dos::Regs r;
  r.ax = ax;
  r.bx = bx;
  r.dx = dx;
  ::dos::interrupt<0x10>(r);
  return r;
}

uint16_t readData16(uint16_t offset) {
  return ::dos::peek16(resident.blocks.data, offset);
}
void writeData16(uint16_t offset, uint16_t value) {
  ::dos::poke16(resident.blocks.data, offset, value);
}

}  // namespace
}  // namespace saver

using namespace saver;

// INT 1Ch, interrupts off throughout.
extern "C" int vornaTickBody(::dos::HookFrame& f) {
  if (readData16(ds::kSaverBusy) != 0) return 1;
  const int16_t count = int16_t(uint16_t(::dos::readCode16(vornaIdleCount) + 1));
  ::dos::writeCode16(vornaIdleCount, uint16_t(count));
  if (count < int16_t(readData16(ds::kActivationThreshold))) return 1;
  const ::dos::Regs r = video(0x0F00);
  const TickEntry entry{f.sp, f.flags, {f.cs, f.ip}};
  const std::optional<uint16_t> at = timerFrameOffset(resident.layout, entry);
  FrameWords words;
  if (at) {
    words = {::dos::peek16(f.ss, *at), ::dos::peek16(f.ss, uint16_t(*at + 2)),
             ::dos::peek16(f.ss, uint16_t(*at + 4))};
  }
  // Graphics or monochrome, or words there that do not look like the timer's frame: the
  // wait starts again.
  if (int8_t(r.al()) > kLastColourTextMode || !at || !isTimerFrame(resident.layout, entry, words)) {
    ::dos::writeCode16(vornaIdleCount, 0);
    return 1;
  }
  ::dos::poke(resident.blocks.data, ds::kSavedVideoMode, r.al());
  ::dos::poke(resident.blocks.data, ds::kSavedDisplayPage, uint8_t(r.bx >> 8));
  vornaSavedFrame[0] = words.ip;
  vornaSavedFrame[1] = words.cs;
  vornaSavedFrame[2] = words.flags;
  ::dos::poke16(f.ss, *at, offsetOf(vornaActivation));
  ::dos::poke16(f.ss, uint16_t(*at + 2), ::dos::codeSegment());  // the flags word stays
  writeData16(ds::kSaverBusy, 1);                                // from the bend on, as in vornapc
  return 1;  // the tick goes on to the handler before
}

// Entered through the bent frame, on the resident stack with interrupts off.
extern "C" void vornaActivate() {
  const uint16_t data = resident.blocks.data;
  writeData16(ds::kSaverBusy, 1);
  const uint8_t page = ::dos::peek(data, ds::kSavedDisplayPage);
  writeData16(ds::kSavedCursor, video(0x0300, uint16_t(page << 8)).dx);
  for (uint16_t i = 0; i < kTextScreenBytes; ++i) {
    ::dos::poke(data, uint16_t(ds::kTextScreenSave + i), ::dos::peek(0xB800, i));
  }
  asm volatile("sti");
  platform::Process p{platform::Target{}, resident.psp, resident.endSegment,
                      platform::OverResidentImage{}};
  p.randomSeed = readData16(ds::kRandomSeed);
  p.lastScanCode = ::dos::peek(data, ds::kLastScanCode);
  p.lastKeyChar = ::dos::peek(data, ds::kLastKeyChar);
  figures::Settings settings{};  // decoded from the command tail copy at the start of the run
  figures::runAnimation(p, settings, 0, animationStorage(data));
  writeData16(ds::kRandomSeed, p.randomSeed);
  ::dos::poke(data, ds::kLastScanCode, p.lastScanCode);
  ::dos::poke(data, ds::kLastKeyChar, p.lastKeyChar);
  asm volatile("cli");
  video(::dos::peek(data, ds::kSavedVideoMode));
  for (uint16_t i = 0; i < kTextScreenBytes; ++i) {
    ::dos::poke(0xB800, i, ::dos::peek(data, uint16_t(ds::kTextScreenSave + i)));
  }
  video(0x0200, uint16_t(page << 8), readData16(ds::kSavedCursor));
  writeData16(ds::kSaverBusy, 0);
}

namespace saver {

void installResident(platform::Process& p, ResidentSegments r, uint8_t delay) {
  platform::Target& mem = p.pc;
  // A5h below where the installation stands, once: what the activations leave of it shows
  // how deep they went (the rig's STACKLOW reads it).
  uint16_t sp;
  asm volatile("movw %%sp, %0" : "=r"(sp));
  for (volatile char* q = __stack_bottom; uint16_t(uintptr_t(q)) < uint16_t(sp - 256); ++q)
    *q = char(0xA5);
  platform::setVector(p, kMarkerVector, kResidencyMarker);
  resident.blocks = r;
  resident.psp = p.psp;
  resident.endSegment = p.endSegment;
  resident.layout = saver::dos::probeTimerFrame();
  const FarPtr tick = platform::getVector(p, 0x1C);
  mem.writeFar(r.inData(ds::kPreviousTickVector), tick);
  ::dos::writeCode32(vornaTick_previous, ::dos::farPointer(tick.segment, tick.offset));
  const FarPtr keyboard = platform::getVector(p, 0x09);
  ::dos::writeCode32(vornaKeyboard_previous, ::dos::farPointer(keyboard.segment, keyboard.offset));
  const FarPtr disk = platform::getVector(p, 0x13);
  ::dos::writeCode32(vornaDisk_previous, ::dos::farPointer(disk.segment, disk.offset));
  // The threshold is in place before the tick handler is.
  mem.write16(r.inData(ds::kActivationThreshold), uint16_t(int16_t(delay * kTicksPerMinute)));
  const uint16_t code = ::dos::codeSegment();
  platform::setVector(p, 0x1C, {code, offsetOf(vornaTick)});
  platform::setVector(p, 0x09, {code, offsetOf(vornaKeyboard)});
  platform::setVector(p, 0x13, {code, offsetOf(vornaDisk)});

  std::string loaded(kLoadedMessage);
  loaded[kLoadedMessageDelayAt] = char('0' + delay);  // the digit as typed
  platform::displayString(p, loaded);
  platform::terminateResident(p, mem.read16(r.inData(ds::kResidentSize)));
}

}  // namespace saver
