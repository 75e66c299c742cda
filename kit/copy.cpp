// Clipped copies between Images, the Screen and headerless pixel blocks.
#include "kit/image.h"
#include "kit/rows.h"
#include "kit/stamp.h"
#include "kit/surface.h"
#include "platform/cost.h"

namespace kit {

// Sums are formed in 32 bits so that a position near the ends of the 16-bit range cannot wrap
// into the target.
int32_t copySurface(const Surface& source, const Surface& target, int32_t row, int32_t col,
                    int16_t mode) {
  const int32_t srcRows = source.rows, srcCols = source.cols;
  const int32_t tgtRows = target.rows, tgtCols = target.cols;
  // A source wholly outside the target leaves here, so the clipping below only handles partial
  // overlap. One that merely touches an edge counts as outside: 10 rows at row -10 sum to 0.
  if (row + srcRows < 1 || row >= tgtRows || col + srcCols < 1 || col >= tgtCols) return 0;

  int32_t n = srcRows, m = srcCols;
  int32_t srcRow = 0, srcCol = 0, tgtRow = row, tgtCol = col;
  if (row < 0) {
    srcRow = -row;
    n = srcRows + row;
    tgtRow = 0;
  }
  // Uses the unclipped row, so both ends can be cut: 210 rows at row -3 on a 200-row target give
  // 207, then 200.
  if (row + srcRows > tgtRows) n -= row + srcRows - tgtRows;
  if (col < 0) {
    srcCol = -col;
    m = srcCols + col;
    tgtCol = 0;
  }
  if (col + srcCols > tgtCols) m -= col + srcCols - tgtCols;
  // An empty source placed inside the target passes the first test and stops here.
  if (n <= 0 || m <= 0) return 0;

  platform::ConstBytes from = source.row(srcRow) + srcCol;
  platform::Bytes to = target.row(tgtRow) + tgtCol;
  if (mode == opaque) {
    // With the copied width equal to both strides, the rows lie end to end on both sides and one
    // move covers them.
    if (m == source.stride && m == target.stride) {
      platform::moveBytes(to, from, size_t(n) * size_t(m));
      return n * m;
    }
    for (int32_t i = 0; i < n; ++i, from += source.stride, to += target.stride)
      platform::moveBytes(to, from, size_t(m));
  } else if (mode == transparent) {
    for (int32_t i = 0; i < n; ++i, from += source.stride, to += target.stride)
      blendRow(to, from, m);
  }
  // Any other mode copies nothing.
  return n * m;
}

void copyImage(Process& p, FarPtr source, FarPtr target, int16_t row, int16_t col, int16_t mode) {
  // When the stamp routine accepts the bead, a fixed cost replaces the one by area and the general
  // copy is skipped.
  if (mode == transparent && isScreen(target) && stampBeadUnspent(p, source, row, col)) {
    p.pc.spend(kStampNanos);
    return;
  }
  // The charge follows the clipped area, even for a mode that copies nothing.
  p.pc.spend(platform::cost::drawing(
      uint64_t(copySurface(surfaceOf(p, source), surfaceOf(p, target), row, col, mode))));
}

void copyPixelBlock(Process& p, FarPtr source, int16_t sourceRows, int16_t sourceCols,
                    FarPtr target, int16_t targetRows, int16_t targetCols, int16_t row, int16_t col,
                    int16_t mode) {
  // Blocks carry no size of their own, so the caller's dimensions set the clipping.
  p.pc.spend(platform::cost::drawing(
      uint64_t(copySurface(blockSurface(p, source, sourceRows, sourceCols),
                           blockSurface(p, target, targetRows, targetCols), row, col, mode))));
}

}  // namespace kit
