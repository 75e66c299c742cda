// The resident saver's interrupt-time code: keyboard, disk and tick handlers, and the activation
// routine that the tick handler bends the timer interrupt's return into.
#include <cstring>

#include "figures/animation.h"
#include "machine/machine.h"
#include "platform/services.h"
#include "saver/resident.h"
#include "saver/timer_frame.h"

namespace saver {
namespace {

using machine::Machine;
using machine::Memory;
using machine::Regs;

constexpr uint8_t kTimerVector = 0x08;
constexpr uint8_t kTickVector = 0x1C;
constexpr int8_t kLastColourTextMode = 3;
constexpr FarPtr kColourText{0xB800, 0x0000};
constexpr uint16_t kFrameBytes = 6;

CodeAddress codeAddress(FarPtr p) {
  return {p.segment, p.offset};
}
FarPtr farPtr(CodeAddress a) {
  return {a.segment, a.offset};
}

TimerFrameLayout layoutOf(const Memory& mem, uint16_t ds) {
  TimerFrameLayout layout;
  layout.distance = mem.read16({ds, ds::kTimerFrameDistance});
  layout.timerEntry = codeAddress(mem.readFar({ds, ds::kTimerEntry}));
  layout.tickReturn = codeAddress(mem.readFar({ds, ds::kTickReturn}));
  layout.tickReturnFixed = mem.read16({ds, ds::kTickReturnFixed}) != 0;
  return layout;
}

// The frame of the interrupt the timer broke into, when what lies at the measured distance
// passes the checks of timer_frame.h.
std::optional<FarPtr> timerFrame(const Machine& m, uint16_t ds) {
  const Memory& mem = m.memory();
  const TimerFrameLayout layout = layoutOf(mem, ds);
  const uint16_t ss = m.cpu().ss;
  const FarPtr own = m.stackTop();
  const TickEntry entry{
      own.offset, mem.read16(own.plus(4)), {mem.read16(own.plus(2)), mem.read16(own)}};
  const std::optional<uint16_t> at = timerFrameOffset(layout, entry);
  if (!at) return std::nullopt;
  const FarPtr frame{ss, *at};
  const FrameWords words{mem.read16(frame), mem.read16(frame.plus(2)), mem.read16(frame.plus(4))};
  if (!isTimerFrame(layout, entry, words)) return std::nullopt;
  return frame;
}

uint16_t dataSegmentOf(const Memory& mem, uint16_t cs) {
  return mem.read16({cs, cs::kDataSegment});
}

// INT 09h and INT 13h: one store, then the previous handler sees exactly what came in.
void keyboardHandler(Machine& m, uint16_t cs) {
  m.memory().write16({cs, cs::kIdleTickCount}, 0);
  m.farJump(m.memory().readFar({cs, cs::kPreviousKeyboardVector}));
}

void diskHandler(Machine& m, uint16_t cs) {
  m.memory().write16({cs, cs::kIdleTickCount}, 0);
  m.farJump(m.memory().readFar({cs, cs::kPreviousDiskVector}));
}

// Counts one tick; at the threshold in a colour text mode, bends the timer interrupt's return.
void countTick(Machine& m, uint16_t cs, uint16_t ds) {
  Memory& mem = m.memory();
  const FarPtr countAt{cs, cs::kIdleTickCount};
  const int16_t count = int16_t(uint16_t(mem.read16(countAt) + 1));
  mem.write16(countAt, uint16_t(count));
  if (count < int16_t(mem.read16({ds, ds::kActivationThreshold}))) return;

  Regs r;
  r.setAh(0x0F);
  r = m.interrupt(0x10, r);
  if (int8_t(r.al()) > kLastColourTextMode) {
    mem.write16(countAt, 0);  // graphics or monochrome: the wait starts again
    return;
  }
  // If the words at the measured distance do not look like the timer interrupt's frame,
  // bending them could resume the program at a wrong address: the saver declines and the
  // wait starts again, as in graphics.
  const std::optional<FarPtr> found = timerFrame(m, ds);
  if (!found) {
    mem.write16(countAt, 0);
    return;
  }
  const FarPtr frame = *found;
  mem.write8({ds, ds::kSavedVideoMode}, r.al());
  mem.write8({ds, ds::kSavedDisplayPage}, r.bh());
  std::memcpy(mem.at(FarPtr{ds, ds::kSavedReturnFrame}), mem.at(frame), kFrameBytes);
  mem.write16(frame, cs::kActivationRoutine);
  mem.write16(frame.plus(2), cs);  // the flags word stays
  // Busy from here on, not only from the activation routine's start: an interrupt taken
  // between the timer's IRET and the routine's first instruction would otherwise meet a
  // tick handler that arms again, over the frame kept for the program.
  mem.write16({ds, ds::kSaverBusy}, 1);
}

// INT 1Ch, with interrupts disabled throughout.
void tickHandler(Machine& m, uint16_t cs) {
  const Regs saved = m.regs();
  Memory& mem = m.memory();
  const uint16_t ds = dataSegmentOf(mem, cs);
  if (mem.read16({ds, ds::kSaverBusy}) == 0) countTick(m, cs, ds);
  m.regs() = saved;
  // A tick hooked before the saver keeps coming, on every path: other resident programs
  // depend on it. The jump leaves the stack as INT 1Ch left it for the previous handler.
  m.farJump(mem.readFar({ds, ds::kPreviousTickVector}));
}

// The probes of the installation's tick: INT 08h's entry first, then INT 1Ch's with its own
// return frame; both chain on, so the tick is an ordinary one for everybody else.
void timerProbe(Machine& m, uint16_t cs) {
  Memory& mem = m.memory();
  const uint16_t ds = dataSegmentOf(mem, cs);
  if (mem.read16({ds, ds::kProbeStage}) == 0) {
    mem.write16({ds, ds::kProbeTimerSs}, m.cpu().ss);
    mem.write16({ds, ds::kProbeTimerSp}, m.cpu().sp);
    mem.write16({ds, ds::kProbeStage}, 1);
  }
  m.farJump(mem.readFar({ds, ds::kTimerEntry}));
}

void tickProbe(Machine& m, uint16_t cs) {
  Memory& mem = m.memory();
  const uint16_t ds = dataSegmentOf(mem, cs);
  const uint16_t stage = mem.read16({ds, ds::kProbeStage});
  const FarPtr own = m.stackTop();
  const FarPtr returnsTo{mem.read16(own.plus(2)), mem.read16(own)};
  if (stage == 1) {
    mem.write16({ds, ds::kProbeTickSs}, own.segment);
    mem.write16({ds, ds::kProbeTickSp}, own.offset);
    mem.writeFar({ds, ds::kTickReturn}, returnsTo);
    mem.write16({ds, ds::kProbeTickFlags}, mem.read16(own.plus(4)));
    mem.write16({ds, ds::kProbeStage}, 2);
  } else if (stage == 2) {
    mem.writeFar({ds, ds::kProbeNextTickReturn}, returnsTo);
    mem.write16({ds, ds::kProbeStage}, 3);
  }
  m.farJump(mem.readFar({ds, ds::kPreviousTickVector}));
}

void runAnimationInResident(Machine& m, uint16_t ds) {
  Memory& mem = m.memory();
  const uint16_t psp = mem.read16({ds, ds::kProgramSegment});
  platform::Process p{platform::Target{m}, psp, uint16_t(psp + mem.read16({ds, ds::kResidentSize})),
                      platform::OverResidentImage{}};
  p.randomSeed = mem.read16({ds, ds::kRandomSeed});
  p.lastScanCode = mem.read8({ds, ds::kLastScanCode});
  p.lastKeyChar = mem.read8({ds, ds::kLastKeyChar});
  figures::Settings settings{};  // decoded from the command tail copy at the start of the run
  figures::runAnimation(p, settings, 0, animationStorage(ds));
  mem.write16({ds, ds::kRandomSeed}, p.randomSeed);
  mem.write8({ds, ds::kLastScanCode}, p.lastScanCode);
  mem.write8({ds, ds::kLastKeyChar}, p.lastKeyChar);
}

void setVideoMode(Machine& m, uint8_t mode) {
  Regs r;
  r.setAh(0x00);
  r.setAl(mode);
  m.interrupt(0x10, r);
}

// Entered by the timer interrupt's IRET, on the interrupted program's stack with its flags.
// There is no stack switch: the show keeps its state in the data segment and in its own call
// frames, so on the program's stack it takes only these twelve words and the frames of the
// interrupts it makes and meets: 48 bytes in all below the frame it came in by.
void activationRoutine(Machine& m, uint16_t cs) {
  Memory& mem = m.memory();
  m.cli();
  m.push16(0);  // three words for the return frame, filled below
  m.push16(0);
  m.push16(0);
  const FarPtr returnFrame = m.stackTop();
  const Regs interrupted = m.regs();
  for (const uint16_t v :
       {interrupted.ax, interrupted.bx, interrupted.cx, interrupted.dx, interrupted.si,
        interrupted.di, interrupted.bp, interrupted.ds, interrupted.es}) {
    m.push16(v);
  }
  const uint16_t ds = dataSegmentOf(mem, cs);
  mem.write16({ds, ds::kSaverBusy}, 1);
  std::memcpy(mem.at(returnFrame), mem.at(FarPtr{ds, ds::kSavedReturnFrame}), kFrameBytes);

  const uint8_t page = mem.read8({ds, ds::kSavedDisplayPage});
  Regs cursor;
  cursor.setAh(0x03);
  cursor.setBh(page);
  mem.write16({ds, ds::kSavedCursor}, m.interrupt(0x10, cursor).dx);
  std::memcpy(mem.at(FarPtr{ds, ds::kTextScreenSave}), mem.at(kColourText), kTextScreenBytes);

  const uint16_t interruptedCode = m.cpu().codeSegment;
  m.cpu().codeSegment = cs;
  m.sti();
  runAnimationInResident(m, ds);
  m.cli();
  m.cpu().codeSegment = interruptedCode;

  // The mode's own clear, font, palette and cursor shape; then the text and the cursor.
  setVideoMode(m, mem.read8({ds, ds::kSavedVideoMode}));
  std::memcpy(mem.at(kColourText), mem.at(FarPtr{ds, ds::kTextScreenSave}), kTextScreenBytes);
  Regs back;
  back.setAh(0x02);
  back.setBh(page);
  back.dx = mem.read16({ds, ds::kSavedCursor});
  m.interrupt(0x10, back);

  mem.write16({ds, ds::kSaverBusy}, 0);
  Regs& r = m.regs();
  r.es = m.pop16();
  r.ds = m.pop16();
  r.bp = m.pop16();
  r.di = m.pop16();
  r.si = m.pop16();
  r.dx = m.pop16();
  r.cx = m.pop16();
  r.bx = m.pop16();
  r.ax = m.pop16();
  m.sti();
  // Returning is the IRET through the reserved frame: the program goes on where it was, with
  // its own flags.
}

}  // namespace

void placeHandlers(Machine& m, uint16_t cs) {
  m.placeCode({cs, cs::kKeyboardHandler}, [cs](Machine& mm) { keyboardHandler(mm, cs); });
  m.placeCode({cs, cs::kDiskHandler}, [cs](Machine& mm) { diskHandler(mm, cs); });
  m.placeCode({cs, cs::kTickHandler}, [cs](Machine& mm) { tickHandler(mm, cs); });
  m.placeCode({cs, cs::kActivationRoutine}, [cs](Machine& mm) { activationRoutine(mm, cs); });
}

void probeTimerFrame(platform::Process& p, uint16_t cs) {
  Machine& m = p.pc.machine();
  Memory& mem = m.memory();
  const uint16_t ds = dataSegmentOf(mem, cs);
  const FarPtr timer = platform::getVector(p, kTimerVector);
  const FarPtr tick = platform::getVector(p, kTickVector);
  mem.writeFar({ds, ds::kTimerEntry}, timer);
  mem.writeFar({ds, ds::kPreviousTickVector}, tick);
  mem.write16({ds, ds::kProbeStage}, 0);
  m.placeCode({cs, cs::kTimerProbe}, [cs](Machine& mm) { timerProbe(mm, cs); });
  m.placeCode({cs, cs::kTickProbe}, [cs](Machine& mm) { tickProbe(mm, cs); });
  platform::setVector(p, kTickVector, {cs, cs::kTickProbe});
  platform::setVector(p, kTimerVector, {cs, cs::kTimerProbe});
  // A tick comes every 55 ms; a quarter of a second allows for two and a late one.
  for (int ms = 0; ms < 250 && mem.read16({ds, ds::kProbeStage}) != 3; ++ms) {
    platform::biosWait(p, 0, 1000);
  }
  platform::setVector(p, kTimerVector, timer);
  platform::setVector(p, kTickVector, tick);

  TimerProbe probe;
  probe.timerSs = mem.read16({ds, ds::kProbeTimerSs});
  probe.timerSp = mem.read16({ds, ds::kProbeTimerSp});
  probe.tickSs = mem.read16({ds, ds::kProbeTickSs});
  probe.tickSp = mem.read16({ds, ds::kProbeTickSp});
  probe.tickReturn = codeAddress(mem.readFar({ds, ds::kTickReturn}));
  probe.tickFlags = mem.read16({ds, ds::kProbeTickFlags});
  probe.nextTickReturn = codeAddress(mem.readFar({ds, ds::kProbeNextTickReturn}));
  // No tick seen: the layout stays unknown and the saver never bends a frame.
  TimerFrameLayout layout{0, codeAddress(timer), probe.tickReturn};
  if (mem.read16({ds, ds::kProbeStage}) == 3) layout = measureTimerFrame(probe, codeAddress(timer));
  mem.write16({ds, ds::kTimerFrameDistance}, layout.distance);
  mem.writeFar({ds, ds::kTimerEntry}, farPtr(layout.timerEntry));
  mem.writeFar({ds, ds::kTickReturn}, farPtr(layout.tickReturn));
  mem.write16({ds, ds::kTickReturnFixed}, layout.tickReturnFixed ? 1 : 0);
}

}  // namespace saver
