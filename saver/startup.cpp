#include <cstring>

#include "data/logo.h"
#include "saver/resident.h"

namespace saver {
namespace {
void writeImageHeader(machine::Memory& mem, FarPtr image, uint16_t rows, uint16_t cols) {
  mem.write16(image, rows);
  mem.write16(image.plus(2), cols);
}
}  // namespace

ResidentSegments startUp(platform::Process& p) {
  machine::Memory& mem = p.m.memory();
  ResidentSegments r;
  r.code = platform::reserveStatic(p, cs::size).segment;
  r.data = platform::reserveStatic(p, ds::size).segment;
  mem.write16(r.inCode(cs::dataSegment), r.data);
  mem.write16(r.inData(ds::programSegment), p.psp);
  // The whole program stays: PSP, load image with all static data, and the stack behind it.
  mem.write16(r.inData(ds::residentSize), uint16_t(p.endSegment - p.psp));

  // Only what the length byte counts is copied (not the closing CR); a longer tail is cut.
  const FarPtr copy = r.inData(ds::commandTailCopy);
  const uint8_t length = mem.read8({p.psp, 0x80});
  mem.write8(copy, length);
  for (uint16_t i = 1; i <= length && i < commandTailCopySize; ++i) {
    mem.write8(copy.plus(i), mem.read8({p.psp, uint16_t(0x80 + i)}));
  }

  mem.copyIn(r.inData(ds::logo), data::logoImage.data(), data::logoImage.size());
  const figures::AnimationImages images = animationStorage(r.data).images;
  writeImageHeader(mem, images.workPattern, ds::workPatternSide, ds::workPatternSide);
  writeImageHeader(mem, images.lightMap, figures::beadSize, figures::beadSize);
  for (const auto* set : {&images.firstBeads, &images.secondBeads}) {
    for (const FarPtr bead : *set)
      writeImageHeader(mem, bead, figures::beadSize, figures::beadSize);
  }
  return r;
}

figures::SaverVariant animationStorage(uint16_t ds) {
  figures::SaverVariant v;
  v.commandTailCopy = {ds, ds::commandTailCopy};
  v.logo = {ds, ds::logo};
  v.images.workPattern = {ds, ds::workPattern};
  v.images.lightMap = {ds, ds::lightMap};
  uint16_t at = ds::beads;
  for (auto* set : {&v.images.firstBeads, &v.images.secondBeads}) {
    for (FarPtr& bead : *set) {
      bead = {ds, at};
      at = uint16_t(at + ds::beadBytes);
    }
  }
  return v;
}

uint8_t delayDigitValue(const machine::Memory& mem, ResidentSegments r) {
  return uint8_t(mem.read8(r.inData(ds::commandTailCopy).plus(2)) - '0');
}

}  // namespace saver
