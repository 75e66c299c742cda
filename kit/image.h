#pragma once
// Images and the Screen: the bump allocator, clipped copies, pixels, recolouring, the palette
// and the dissolve. An Image reference is a far pointer; segment A000h designates the Screen.
#include <cstdint>

#include "platform/process.h"

namespace kit {

using platform::FarPtr;
using platform::Process;

constexpr FarPtr kScreen{0xA000, 0};
constexpr int16_t kScreenRows = 200;
constexpr int16_t kScreenCols = 320;

enum CopyMode : int16_t { transparent = 0, opaque = 1 };

// An Image in memory: rows and cols as two words, then the pixels row by row.
constexpr uint32_t kImageHeaderBytes = 4;
// The bytes an Image of rows x cols takes, in 32 bits: a size that does not fit an Image's
// 16-bit size stays visible to the caller.
constexpr uint32_t imageBytes(uint16_t rows, uint16_t cols) {
  return uint32_t{rows} * cols + kImageHeaderBytes;
}
inline void writeImageHeader(Process& p, FarPtr image, uint16_t rows, uint16_t cols) {
  p.pc.write16(image, rows);
  p.pc.write16(image.plus(2), cols);
}

using SlotTable = uint8_t[16];

// Inline: every copy and every pixel operation starts here.
inline bool isScreen(FarPtr ref) {
  return ref.segment == kScreen.segment;
}
inline uint16_t imageRows(const Process& p, FarPtr ref) {  // 200 for the Screen
  return isScreen(ref) ? uint16_t(kScreenRows) : p.pc.read16(ref);
}
inline uint16_t imageCols(const Process& p, FarPtr ref) {  // 320 for the Screen
  return isScreen(ref) ? uint16_t(kScreenCols) : p.pc.read16(ref.plus(2));
}
inline platform::Bytes pixelsOf(Process& p, FarPtr ref) {  // first pixel byte
  return isScreen(ref) ? p.pc.bytes(kScreen) : p.pc.bytes(ref.plus(4));
}

FarPtr allocImage(Process& p, int16_t rows, int16_t cols);
void releaseImagesFrom(Process& p, FarPtr image);
void fillImage(Process& p, FarPtr target, int16_t colour);
void copyImage(Process& p, FarPtr source, FarPtr target, int16_t row, int16_t col, int16_t mode);
void copyPixelBlock(Process& p, FarPtr source, int16_t sourceRows, int16_t sourceCols,
                    FarPtr target, int16_t targetRows, int16_t targetCols, int16_t row, int16_t col,
                    int16_t mode);
void putPixel(Process& p, int16_t colour, FarPtr target, int16_t row, int16_t col);
uint8_t getPixel(Process& p, FarPtr target, int16_t row, int16_t col);
void recolourImage(Process& p, FarPtr ref, const uint8_t* slotTable);
void setPaletteRange(Process& p, int16_t first, int16_t count, const uint8_t* rgb);
void loadDefaultPalette(Process& p);
void dissolveToScreen(Process& p, FarPtr image);
// Machine time one pass of a 25-pass dissolve costs (kit/dissolve.cpp).
extern const uint64_t dissolvePassNanos;

}  // namespace kit
