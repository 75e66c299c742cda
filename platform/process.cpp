/*
 * Lays out a program's static data in its load image, starting 10h paragraphs after the PSP.
 * Blocks are handed out upward through dataUsed and never given back. The request and transfer
 * areas come first, so code running later in a resident image can work out their addresses again.
 */
#include "platform/process.h"

#include <stdexcept>

namespace platform {
namespace {
constexpr uint16_t kRequestAreaBytes = 256;
constexpr uint16_t kTransferAreaBytes = 512;
}  // namespace

Process::Process(machine::ProgramLaunch& launch)
    : m(launch.machine), psp(launch.psp), endSegment(launch.endSegment) {
  dataSegment = uint16_t(psp + 0x10);
  allocationMark = endSegment;
  requestArea = reserveStatic(*this, kRequestAreaBytes);
  transferArea = reserveStatic(*this, kTransferAreaBytes);
}

Process::Process(machine::Machine& machine, uint16_t pspSegment, uint16_t end, OverResidentImage)
    : m(machine), psp(pspSegment), endSegment(end) {
  // The same places the launch constructor reserves, in the same order, without clearing.
  dataSegment = uint16_t(psp + 0x10);
  allocationMark = endSegment;
  requestArea = {dataSegment, 0};
  // 256 bytes are 16 paragraphs, so this area starts at dataSegment + 10h.
  transferArea = {uint16_t(dataSegment + kRequestAreaBytes / 16), 0};
  dataUsed = kRequestAreaBytes + kTransferAreaBytes;
}

FarPtr reserveStatic(Process& p, uint32_t bytes) {
  // Rounds up to a whole paragraph so that the block starts at offset 0 of its own segment: with
  // 770 bytes used, start is 784, which is 49 paragraphs on.
  const uint32_t start = (p.dataUsed + 15) & ~uint32_t{15};
  const uint32_t available = (uint32_t{p.endSegment} - p.dataSegment) * 16;
  if (start + bytes > available) {
    // The program's image size in its registry entry is too small: a build fault.
    throw std::logic_error("static data does not fit the program's load image");
  }
  p.dataUsed = start + bytes;
  const FarPtr at{uint16_t(p.dataSegment + start / 16), 0};
  std::fill_n(p.m.memory().at(at), bytes, uint8_t{0});
  return at;
}

FarPtr placeConstant(Process& p, std::span<const uint8_t> bytes) {
  const FarPtr at = reserveStatic(p, uint32_t(bytes.size()));
  p.m.memory().copyIn(at, bytes.data(), bytes.size());
  return at;
}

}  // namespace platform
