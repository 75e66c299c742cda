#include "platform/process.h"

#if defined(VPC_DOS_FAR_CONSTANTS)
#include "dos/runtime/far.h"
#endif

namespace platform {
namespace {
constexpr uint16_t kRequestAreaBytes = 256;
constexpr uint16_t kTransferAreaBytes = 512;

// A block that starts at a paragraph and may be longer than a segment, in pieces that each lie
// inside one: `piece(at, from, n)` for every piece.
constexpr uint32_t kPieceBytes = 0x8000;
template <typename Piece>
void inPieces(FarPtr start, uint32_t bytes, Piece piece) {
  for (uint32_t done = 0; done < bytes; done += kPieceBytes) {
    const FarPtr at{uint16_t(start.segment + done / 16), start.offset};
    piece(at, done, bytes - done < kPieceBytes ? bytes - done : kPieceBytes);
  }
}
}  // namespace

Process::Process(const Launch& launch)
    : pc(launch.target), psp(launch.psp), endSegment(launch.endSegment) {
  dataSegment = launch.staticSegment;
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
  inPieces(at, bytes, [&](FarPtr piece, uint32_t, uint32_t n) { p.pc.fill(piece, 0, n); });
  return at;
}

FarPtr placeConstant(Process& p, std::span<const uint8_t> bytes) {
#if defined(VPC_DOS_FAR_CONSTANTS)
  // A DOS executable holds the constant already, in a far segment of its own or in the data
  // group: it is read where it is.
  (void)p;
  const dos::SegmentOffset where = dos::whereIs(bytes.data());
  return {where.segment, where.offset};
#else
  const FarPtr at = reserveStatic(p, uint32_t(bytes.size()));
  inPieces(at, uint32_t(bytes.size()), [&](FarPtr piece, uint32_t from, uint32_t n) {
    p.pc.copyIn(piece, bytes.data() + from, n);
  });
  return at;
#endif
}

}  // namespace platform
