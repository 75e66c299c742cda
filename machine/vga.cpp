#include "machine/vga.h"

namespace machine {
namespace {
// Frame phase in units of 1/70 PIT count, so a frame is exactly kPitHz units long.
constexpr uint64_t kFrameUnits = kPitHz;
constexpr uint64_t kRetraceUnits = kFrameUnits * 2 / 449;
}  // namespace

void Vga::setDacEntry(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  dac_[index * 3] = r & 63;
  dac_[index * 3 + 1] = g & 63;
  dac_[index * 3 + 2] = b & 63;
  ++dacVersion_;
}

void Vga::writeData(uint8_t value) {
  dac_[writeIndex_ * 3 + writeComponent_] = value & 63;
  ++dacVersion_;
  if (++writeComponent_ == 3) {
    writeComponent_ = 0;
    ++writeIndex_;
  }
}

uint8_t Vga::readData() {
  const uint8_t v = dac_[readIndex_ * 3 + readComponent_];
  if (++readComponent_ == 3) {
    readComponent_ = 0;
    ++readIndex_;
  }
  return v;
}

bool Vga::inRetrace(uint64_t now) {
  return (now * kRetraceHz) % kFrameUnits < kRetraceUnits;
}

uint64_t Vga::nextRetraceEdge(uint64_t now) {
  const uint64_t units = now * kRetraceHz;
  const uint64_t frameStart = units - units % kFrameUnits;
  const uint64_t phase = units - frameStart;
  const uint64_t edge =
      phase < kRetraceUnits ? frameStart + kRetraceUnits : frameStart + kFrameUnits;
  return (edge + kRetraceHz - 1) / kRetraceHz;  // first whole count at or after the edge
}

}  // namespace machine
