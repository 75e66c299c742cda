// The Image record, the Screen as an Image, the bump allocator and single pixels.
#include "kit/image.h"

#include "kit/surface.h"
#include "platform/cost.h"
#include "platform/services.h"

namespace kit {

namespace {
constexpr uint16_t kVideoSegment = 0xA000;
}  // namespace

FarPtr allocImage(Process& p, int16_t rows, int16_t cols) {
  // The size is a 16-bit quantity. A request whose true size does not fit in it (a rows x cols
  // beyond 65531, or a negative size) would wrap to a small block that the picture then runs
  // past; no such block can be handed out, so it stops the program as exhaustion does.
  const uint32_t trueSize = imageBytes(uint16_t(rows), uint16_t(cols));
  if (rows < 0 || cols < 0 || trueSize > 0xFFFF) platform::outOfMemory(p);
  const uint16_t size = uint16_t(trueSize);
  const uint16_t paragraphs = uint16_t(size / 16 + (size % 16 != 0 ? 1 : 0));
  if (uint32_t{p.allocationMark} + paragraphs > kVideoSegment) platform::outOfMemory(p);
  const FarPtr image{p.allocationMark, 0};
  p.allocationMark = uint16_t(p.allocationMark + paragraphs);
  writeImageHeader(p, image, uint16_t(rows), uint16_t(cols));
  return image;
}

void releaseImagesFrom(Process& p, FarPtr image) {
  p.allocationMark = uint16_t(image.linear() >> 4);
}

void fillImage(Process& p, FarPtr target, int16_t colour) {
  const Surface t = surfaceOf(p, target);
  platform::fillBytes(t.pixels, uint8_t(colour), size_t(t.rows) * size_t(t.cols));
  p.pc.spend(platform::cost::drawing(uint64_t(t.rows) * uint64_t(t.cols)));
}

void putPixel(Process& p, int16_t colour, FarPtr target, int16_t row, int16_t col) {
  const Surface t = surfaceOf(p, target);
  p.pc.spend(platform::cost::spots(1));
  if (row < 0 || row >= t.rows || col < 0 || col >= t.cols) return;
  t.row(row)[col] = uint8_t(colour);
}

uint8_t getPixel(Process& p, FarPtr target, int16_t row, int16_t col) {
  const Surface t = surfaceOf(p, target);
  p.pc.spend(platform::cost::spots(1));
  if (row < 0 || row >= t.rows || col < 0 || col >= t.cols) return 0;
  return t.row(row)[col];
}

void recolourImage(Process& p, FarPtr ref, const uint8_t* slotTable) {
  uint8_t map[256];
  for (int v = 0; v < 256; ++v) map[v] = v < 16 ? slotTable[v] : uint8_t(v);
  const Surface t = surfaceOf(p, ref);
  platform::Bytes pixel = t.pixels;
  for (int32_t i = 0, n = t.rows * t.cols; i < n; ++i) pixel[i] = map[pixel[i]];
  p.pc.spend(platform::cost::drawing(uint64_t(t.rows) * uint64_t(t.cols)));
}

}  // namespace kit
