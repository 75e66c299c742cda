#include "platform/process.h"

namespace platform {
namespace {
constexpr uint16_t kRequestAreaBytes = 256;
constexpr uint16_t kTransferAreaBytes = 512;

// Byte i of a block that starts at a paragraph and may be longer than a segment.
FarPtr paragraphStep(FarPtr start, uint32_t i) {
  return {uint16_t(start.segment + i / 16), uint16_t(i % 16)};
}
}  // namespace

Process::Process(const Launch& launch)
    : pc(launch.target), psp(launch.psp), endSegment(launch.endSegment) {
  dataSegment = uint16_t(psp + 0x10);
  allocationMark = endSegment;
  requestArea = reserveStatic(*this, kRequestAreaBytes);
  transferArea = reserveStatic(*this, kTransferAreaBytes);
}

Process::Process(Target target, uint16_t pspSegment, uint16_t end, OverResidentImage)
    : pc(target), psp(pspSegment), endSegment(end) {
  // The same places the launch constructor reserves, in the same order, without clearing.
  dataSegment = uint16_t(psp + 0x10);
  allocationMark = endSegment;
  requestArea = {dataSegment, 0};
  transferArea = {uint16_t(dataSegment + kRequestAreaBytes / 16), 0};
  dataUsed = kRequestAreaBytes + kTransferAreaBytes;
}

FarPtr reserveStatic(Process& p, uint32_t bytes) {
  const uint32_t start = (p.dataUsed + 15) & ~uint32_t{15};
  const uint32_t available = (uint32_t{p.endSegment} - p.dataSegment) * 16;
  if (start + bytes > available) {
    // The program's image size in its registry entry is too small: a build fault.
    p.pc.fault("static data does not fit the program's load image");
  }
  p.dataUsed = start + bytes;
  const FarPtr at{uint16_t(p.dataSegment + start / 16), 0};
  for (uint32_t i = 0; i < bytes; ++i) p.pc.write8(paragraphStep(at, i), 0);
  return at;
}

FarPtr placeConstant(Process& p, std::span<const uint8_t> bytes) {
  const FarPtr at = reserveStatic(p, uint32_t(bytes.size()));
  for (uint32_t i = 0; i < bytes.size(); ++i) p.pc.write8(paragraphStep(at, i), bytes[i]);
  return at;
}

}  // namespace platform
