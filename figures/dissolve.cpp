#include "data/dissolve.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "figures/scene.h"
#include "kit/rows.h"
#include "platform/cost.h"
#include "platform/services.h"

namespace figures {

bool dissolveIntoPattern(platform::Process& p, FarPtr workPattern) {
  // The working pattern holds a tile (6 to 18 rows, 8 to 20 columns, 324 pixels at most); the
  // limits only keep a damaged header from reading outside its 18 x 18 room.
  constexpr uint16_t kMaxRows = 18;
  constexpr uint16_t kMaxPixels = 18 * 18;
  const uint16_t patternRows = std::clamp<uint16_t>(kit::imageRows(p, workPattern), 1, kMaxRows);
  const uint16_t patternCols =
      std::clamp<uint16_t>(kit::imageCols(p, workPattern), 1, uint16_t(kMaxPixels / patternRows));
  platform::ConstBytes pattern = kit::pixelsOf(p, workPattern);
  platform::Bytes screen = kit::pixelsOf(p, kit::kScreen);

  // The pattern's rows tiled across the screen's width once, so that every pass copies
  // (row mod patternRows, column mod patternCols) without dividing per pixel.
  std::array<std::array<uint8_t, kit::kScreenCols>, kMaxRows> tiledRows;
  for (int r = 0; r < patternRows; ++r) {
    uint8_t* tiled = tiledRows[size_t(r)].data();
    const int first = std::min<int>(patternCols, kit::kScreenCols);
    platform::copyFromFar(tiled, pattern + r * patternCols, size_t(first));
    for (int done = first; done < kit::kScreenCols; done *= 2) {
      std::memcpy(tiled + done, tiled, size_t(std::min(done, kit::kScreenCols - done)));
    }
  }

  for (const data::CellOffset& cell : data::dissolveOrder) {
    const kit::DissolveColumns columns(cell.col);
    for (int row = cell.row; row < kit::kScreenRows; row += 5) {
      columns.copyRow(screen + row * kit::kScreenCols, tiledRows[size_t(row % patternRows)].data());
    }
    p.pc.spend(kit::dissolvePassNanos);
    platform::pollKey(p);
    if (p.lastScanCode != 0) return true;
  }
  return false;
}

}  // namespace figures
