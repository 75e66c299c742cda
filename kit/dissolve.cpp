// The 25-pass dissolve of a full-screen Image onto the Screen.
#include "data/dissolve.h"

#include "kit/image.h"

namespace kit {

void dissolveToScreen(Process& p, FarPtr image) {
  // The header is not read: the pixels are taken as 200 rows of 320.
  const uint8_t* from = p.m.memory().at(image.plus(4));
  uint8_t* to = p.m.memory().at(kScreen);
  for (const data::CellOffset& offset : data::dissolveOrder) {
    for (int32_t r = offset.row; r < kScreenRows; r += 5) {
      const int32_t rowStart = r * kScreenCols;
      for (int32_t c = offset.col; c < kScreenCols; c += 5) to[rowStart + c] = from[rowStart + c];
    }
  }
}

}  // namespace kit
