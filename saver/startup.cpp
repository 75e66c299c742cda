#include "data/logo.h"
#include "saver/saver_state.h"

namespace saver {

void startUp(SaverState& s) {
  platform::Process& p = s.p;
  s.residentSize = uint16_t(p.endSegment - p.psp);

  // Only what the length byte counts is copied (not the closing CR); a longer tail is cut.
  s.commandTailCopy = platform::reserveStatic(p, commandTailCopySize);
  machine::Memory& mem = p.m.memory();
  const uint8_t length = mem.read8({p.psp, 0x80});
  mem.write8(s.commandTailCopy, length);
  for (uint16_t i = 1; i <= length && i < commandTailCopySize; ++i) {
    mem.write8(s.commandTailCopy.plus(i), mem.read8({p.psp, uint16_t(0x80 + i)}));
  }

  s.animation.commandTailCopy = s.commandTailCopy;
  s.animation.images = figures::reserveAnimationImages(p);
  s.animation.logo = platform::placeConstant(p, data::logoImage);
}

uint8_t delayDigitValue(const SaverState& s) {
  return uint8_t(s.p.m.memory().read8(s.commandTailCopy.plus(2)) - '0');
}

}  // namespace saver
