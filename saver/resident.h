#pragma once
// What VORNA.EXE keeps in memory: two blocks of its own load image, nothing else. The handlers'
// code segment holds their entry points and the few values the keyboard and disk handlers
// touch, so those two never load a data segment; the data segment holds the rest. A reboot
// clears memory and vectors, and with them every trace of the saver.
#include <cstdint>

#include "data/logo.h"
#include "figures/animation.h"
#include "figures/beads.h"
#include "kit/image.h"
#include "platform/process.h"

namespace machine {
class Machine;
}  // namespace machine

namespace saver {

using platform::FarPtr;

constexpr uint16_t kPspCommandTail = 0x80;  // in the program segment prefix
// The mark of a loaded saver: vector 64h pointing at offset 0016h.
constexpr uint8_t kMarkerVector = 0x64;
constexpr FarPtr kResidencyMarker{0x0016, 0x0016};

constexpr uint16_t kCommandTailCopySize = 80;  // the length byte and at most 79 characters
constexpr uint16_t kTextScreenBytes = 4000;    // 80 x 25 character and attribute pairs

// Offsets in the handlers' code segment.
namespace cs {
constexpr uint16_t kKeyboardHandler = 0x00;
constexpr uint16_t kDiskHandler = 0x10;
constexpr uint16_t kTickHandler = 0x20;
constexpr uint16_t kActivationRoutine = 0x30;
constexpr uint16_t kIdleTickCount = 0x40;           // int16: ticks since the last key or disk call
constexpr uint16_t kPreviousKeyboardVector = 0x42;  // INT 09h as found at installation
constexpr uint16_t kPreviousDiskVector = 0x46;      // INT 13h
constexpr uint16_t kDataSegment = 0x4A;             // where the tick handler finds the rest
constexpr uint16_t kTimerProbe = 0x50;              // INT 08h for one tick at installation
constexpr uint16_t kTickProbe = 0x60;               // INT 1Ch for the same tick
constexpr uint16_t kSize = 0x70;
}  // namespace cs

// Offsets in the data segment.
namespace ds {
constexpr uint16_t kCommandTailCopy = 0x0000;      // kCommandTailCopySize bytes
constexpr uint16_t kActivationThreshold = 0x0050;  // int16: delay digit x 1080
constexpr uint16_t kPreviousTickVector = 0x0052;   // INT 1Ch as found at installation
constexpr uint16_t kSaverBusy = 0x0056;            // 1 while the activation routine runs
constexpr uint16_t kSavedVideoMode = 0x0058;
constexpr uint16_t kSavedDisplayPage = 0x0059;
constexpr uint16_t kSavedCursor = 0x005A;       // row high, column low
constexpr uint16_t kSavedReturnFrame = 0x005C;  // ip, cs, flags of the interrupted program
constexpr uint16_t kProgramSegment = 0x0062;    // the PSP
constexpr uint16_t kResidentSize = 0x0064;      // paragraphs from the PSP
constexpr uint16_t kRandomSeed = 0x0066;        // mixes on from one activation to the next
constexpr uint16_t kLastScanCode = 0x0068;
constexpr uint16_t kLastKeyChar = 0x0069;
// Where the timer interrupt's frame lies from the tick handler (saver/timer_frame.h).
constexpr uint16_t kTimerFrameDistance = 0x006A;  // bytes above INT 1Ch's SP; 0: never bend
constexpr uint16_t kTimerEntry = 0x006C;          // INT 08h as found at installation
constexpr uint16_t kTickReturn = 0x0070;          // where the BIOS timer handler's INT 1Ch returns
// What the probes saw on their tick at installation.
constexpr uint16_t kProbeStage = 0x0074;  // 0 waiting, 1 INT 08h, 2 INT 1Ch, 3 the next INT 1Ch
constexpr uint16_t kProbeTimerSs = 0x0076;
constexpr uint16_t kProbeTimerSp = 0x0078;
constexpr uint16_t kProbeTickSs = 0x007A;
constexpr uint16_t kProbeTickSp = 0x007C;
constexpr uint16_t kProbeTickFlags = 0x007E;
constexpr uint16_t kProbeNextTickReturn = 0x0080;
constexpr uint16_t kTickReturnFixed = 0x0084;  // 1: the tick handler must return there
constexpr uint16_t kTextScreenSave = 0x0090;   // kTextScreenBytes
// The animation's fixed storage: kLogo, working pattern, light map, 2 x 20 kBeads (Images).
constexpr uint16_t kLogo = kTextScreenSave + kTextScreenBytes;
constexpr uint16_t kWorkPattern = kLogo + uint16_t(data::logoImage.size());
constexpr uint16_t kLightMap =
    uint16_t(kWorkPattern + kit::imageBytes(figures::kWorkPatternSide, figures::kWorkPatternSide));
constexpr uint16_t kBeadBytes = uint16_t(kit::imageBytes(figures::kBeadSize, figures::kBeadSize));
constexpr uint16_t kBeads = kLightMap + kBeadBytes;
constexpr uint16_t kSize = kBeads + 2 * figures::kMaxBeads * kBeadBytes;
}  // namespace ds

struct ResidentSegments {
  uint16_t code = 0;
  uint16_t data = 0;
  FarPtr inCode(uint16_t offset) const { return {code, offset}; }
  FarPtr inData(uint16_t offset) const { return {data, offset}; }
};

// The saver's own start-up: reserves both blocks in the load image, copies the command tail,
// and lays out the animation's storage. Nothing is allocated.
ResidentSegments startUp(platform::Process& p);

// Tail byte 2 minus '0', as an unsigned byte: 1 to 9 is a valid delay in minutes.
uint8_t delayDigitValue(const platform::Process& p, ResidentSegments r);

// The saver variant of the animation over the fixed storage of data segment `ds`.
figures::SaverVariant animationStorage(uint16_t ds);

// Puts the mark in vector 64h, hooks the tick, keyboard and disk vectors with the handlers,
// says so and stays resident with the whole program.
[[noreturn]] void installResident(platform::Process& p, ResidentSegments r, uint8_t delay);

// Places the keyboard, disk and tick handlers and the activation routine in code segment `cs`.
// They capture nothing but that segment: all they keep is in the two blocks.
void placeHandlers(machine::Machine& m, uint16_t cs);

// Finds where the timer interrupt's frame lies from the tick handler: hooks INT 08h and INT
// 1Ch with two probes for two ticks (waiting a quarter of a second at most), puts both vectors
// back and keeps the layout in the data segment. Called before the handlers are hooked.
void probeTimerFrame(platform::Process& p, uint16_t cs);

}  // namespace saver
