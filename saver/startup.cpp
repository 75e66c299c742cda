#include <cstring>

#include "data/logo.h"
#include "kit/image.h"
#include "saver/resident.h"

namespace saver {
ResidentSegments startUp(platform::Process& p) {
  platform::Target& mem = p.pc;
  ResidentSegments r;
  r.code = platform::reserveStatic(p, cs::kSize).segment;
  r.data = platform::reserveStatic(p, ds::kSize).segment;
  mem.write16(r.inCode(cs::kDataSegment), r.data);
  mem.write16(r.inData(ds::kProgramSegment), p.psp);
  // The whole program stays: PSP, load image with all static data, and the stack behind it.
  mem.write16(r.inData(ds::kResidentSize), uint16_t(p.endSegment - p.psp));

  // Only what the length byte counts is copied (not the closing CR); a longer tail is cut.
  const FarPtr copy = r.inData(ds::kCommandTailCopy);
  const uint8_t length = mem.read8({p.psp, kPspCommandTail});
  mem.write8(copy, length);
  for (uint16_t i = 1; i <= length && i < kCommandTailCopySize; ++i) {
    mem.write8(copy.plus(i), mem.read8({p.psp, uint16_t(kPspCommandTail + i)}));
  }

  mem.copyIn(r.inData(ds::kLogo), data::logoImage.data(), data::logoImage.size());
  const figures::AnimationImages images = animationStorage(r.data).images;
  kit::writeImageHeader(p, images.workPattern, figures::kWorkPatternSide,
                        figures::kWorkPatternSide);
  kit::writeImageHeader(p, images.lightMap, figures::kBeadSize, figures::kBeadSize);
  for (const auto* set : {&images.firstBeads, &images.secondBeads}) {
    for (const FarPtr bead : *set)
      kit::writeImageHeader(p, bead, figures::kBeadSize, figures::kBeadSize);
  }
  return r;
}

figures::SaverVariant animationStorage(uint16_t ds) {
  figures::SaverVariant v;
  v.commandTailCopy = {ds, ds::kCommandTailCopy};
  v.logo = {ds, ds::kLogo};
  v.images.workPattern = {ds, ds::kWorkPattern};
  v.images.lightMap = {ds, ds::kLightMap};
  // The beads lie back to back, the first set before the second; ds::kSize allows for 2 x
  // kMaxBeads of them.
  uint16_t at = ds::kBeads;
  for (auto* set : {&v.images.firstBeads, &v.images.secondBeads}) {
    for (FarPtr& bead : *set) {
      bead = {ds, at};
      at = uint16_t(at + ds::kBeadBytes);
    }
  }
  return v;
}

uint8_t delayDigitValue(const platform::Process& p, ResidentSegments r) {
  return uint8_t(p.pc.read8(r.inData(ds::kCommandTailCopy).plus(2)) - '0');
}

}  // namespace saver
