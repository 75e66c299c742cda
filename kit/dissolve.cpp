// The 25-pass dissolve of a full-screen Image onto the Screen.
#include "data/dissolve.h"

#include "kit/image.h"
#include "kit/rows.h"
#include "platform/cost.h"

namespace kit {

// A pass places its 2,560 grains one by one: 7.7 ms on the reference PC, a fifth of a second
// for the 25 passes. That is the sparkle the effect was made for: about two passes a 70 Hz
// frame, so every frame shows a new grain, and short enough not to keep the user waiting.
const uint64_t dissolvePassNanos = platform::cost::spots(kScreenRows / 5 * (kScreenCols / 5));

void dissolveToScreen(Process& p, FarPtr image) {
  // The header is not read: the pixels are taken as 200 rows of 320.
  platform::ConstBytes from = p.pc.bytes(image.plus(4));
  platform::Bytes to = p.pc.bytes(kScreen);
  for (const data::CellOffset& offset : data::dissolveOrder) {
    const DissolveColumns columns(offset.col);
    for (int32_t r = offset.row; r < kScreenRows; r += 5) {
      columns.copyRow(to + r * kScreenCols, from + r * kScreenCols);
    }
    p.pc.spend(dissolvePassNanos);
  }
}

}  // namespace kit
