#include "host/terminal/block_fit.h"

#include <algorithm>
#include <array>
#include <climits>

namespace host::terminal {
namespace {
// A symbol's parts on a grid of 2 columns by 6 rows, bit row * 2 + column, fine enough for
// halves (1 x 2), quadrants (2 x 2) and sextants (2 x 3).
constexpr uint32_t rowsOf(int first, int end, int columns /* 1 left, 2 right, 3 both */) {
  uint32_t bits = 0;
  for (int r = first; r < end; ++r) bits |= uint32_t(columns) << (r * 2);
  return bits;
}

struct GridSymbol {
  char32_t glyph;
  uint32_t grid;
};

// Each with its inverse left out (▄ is ▀ with its colours swapped).
constexpr std::array<GridSymbol, 2> kHalves = {{
    {U'\u2580', rowsOf(0, 3, 3)},  // upper half
    {U'\u258C', rowsOf(0, 6, 1)},  // left half
}};
constexpr std::array<GridSymbol, 5> kQuadrants = {{
    {U'\u2598', rowsOf(0, 3, 1)},                    // upper left
    {U'\u259D', rowsOf(0, 3, 2)},                    // upper right
    {U'\u2596', rowsOf(3, 6, 1)},                    // lower left
    {U'\u2597', rowsOf(3, 6, 2)},                    // lower right
    {U'\u259A', rowsOf(0, 3, 1) | rowsOf(3, 6, 2)},  // upper left and lower right
}};

// Sextant n (bit 0 the top left, 1 the top right, 2 the middle left ... 5 the bottom right)
// is U+1FB00 onwards, leaving out the empty and full cells and the two halves (▌ ▐).
GridSymbol sextant(int n) {
  uint32_t grid = 0;
  for (int part = 0; part < 6; ++part) {
    if (n >> part & 1) grid |= rowsOf(part / 2 * 2, part / 2 * 2 + 2, 1 << (part % 2));
  }
  return {char32_t(0x1FB00 + n - 1 - (n > 21) - (n > 42)), grid};
}

// The symbol's mask over the cell's pixels, or nothing when a pixel falls across a border
// between its parts.
bool pixelMask(uint32_t grid, int width, int height, uint64_t& mask) {
  mask = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The grid places [2x/w, 2(x+1)/w) x [6y/h, 6(y+1)/h) cover: they must agree.
      const int c0 = x * 2 / width, c1 = ((x + 1) * 2 - 1) / width;
      const int r0 = y * 6 / height, r1 = ((y + 1) * 6 - 1) / height;
      const bool first = grid >> (r0 * 2 + c0) & 1;
      for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
          if (bool(grid >> (r * 2 + c) & 1) != first) return false;
        }
      }
      if (first) mask |= uint64_t{1} << (y * width + x);
    }
  }
  return true;
}

int distance(uint32_t a, uint32_t b) {
  const int dr = int(render::redOf(a)) - int(render::redOf(b));
  const int dg = int(render::greenOf(a)) - int(render::greenOf(b));
  const int db = int(render::blueOf(a)) - int(render::blueOf(b));
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}
}  // namespace

SymbolSet alignedSymbols(int width, int height, bool sextants) {
  SymbolSet set;
  const int count = width * height;
  if (width <= 0 || height <= 0 || count > 64) return set;
  std::vector<GridSymbol> all(kHalves.begin(), kHalves.end());
  if (sextants) {
    // The Linux console's font has halves only; fonts with sextants have quadrants too.
    all.insert(all.end(), kQuadrants.begin(), kQuadrants.end());
    for (int n = 1; n < 32; ++n) {
      if (n != 21) all.push_back(sextant(n));
    }
  }
  std::vector<std::pair<char32_t, uint64_t>> masks;  // over the pixels
  for (const GridSymbol& s : all) {
    uint64_t mask = 0;
    if (pixelMask(s.grid, width, height, mask)) masks.emplace_back(s.glyph, mask);
  }
  // A pixel's part: which symbols it is set in.
  std::vector<uint64_t> signatures;
  set.partOf.resize(size_t(count));
  for (int i = 0; i < count; ++i) {
    uint64_t signature = 0;
    for (size_t s = 0; s < masks.size(); ++s) signature |= (masks[s].second >> i & 1) << s;
    size_t part = 0;
    while (part < signatures.size() && signatures[part] != signature) ++part;
    if (part == signatures.size()) signatures.push_back(signature);
    set.partOf[size_t(i)] = uint8_t(part);
  }
  set.parts = int(signatures.size());
  for (size_t s = 0; s < masks.size(); ++s) {
    uint64_t parts = 0;
    for (size_t p = 0; p < signatures.size(); ++p) parts |= (signatures[p] >> s & 1) << p;
    set.symbols.push_back({masks[s].first, parts});
  }
  return set;
}

FittedCell fitCell(const uint8_t* pixels, const SymbolSet& set, const render::RgbPalette& colours) {
  const int count = int(set.partOf.size());
  // The cell's own colours, and how many pixels of each part have each.
  std::array<uint8_t, 64> seen{};
  std::array<uint8_t, 64> kindOf{};
  int kinds = 0;
  for (int i = 0; i < count; ++i) {
    int k = 0;
    while (k < kinds && colours[seen[size_t(k)]] != colours[pixels[i]]) ++k;
    if (k == kinds) seen[size_t(kinds++)] = pixels[i];
    kindOf[size_t(i)] = uint8_t(k);
  }
  FittedCell best{U' ', 0, seen[0]};
  if (kinds == 1) return best;
  constexpr int kMaxKinds = 16;  // more in one cell are merged into the last (rare)
  kinds = std::min(kinds, kMaxKinds);
  std::array<std::array<int, kMaxKinds>, 64> perPart{};  // [part][kind]: pixels
  for (int i = 0; i < count; ++i) {
    ++perPart[set.partOf[size_t(i)]][std::min<size_t>(kindOf[size_t(i)], kMaxKinds - 1)];
  }
  // What each part costs in each colour, and the whole cell.
  std::array<std::array<int, 64>, kMaxKinds> partCost{};  // [kind][part]
  std::array<int, kMaxKinds> total{};
  int bestError = INT_MAX;
  for (int k = 0; k < kinds; ++k) {
    std::array<int, kMaxKinds> d{};
    for (int j = 0; j < kinds; ++j)
      d[size_t(j)] = distance(colours[seen[size_t(k)]], colours[seen[size_t(j)]]);
    for (int p = 0; p < set.parts; ++p) {
      int sum = 0;
      for (int j = 0; j < kinds; ++j) sum += perPart[size_t(p)][size_t(j)] * d[size_t(j)];
      partCost[size_t(k)][size_t(p)] = sum;
      total[size_t(k)] += sum;
    }
    if (total[size_t(k)] < bestError) {
      bestError = total[size_t(k)];
      best.background = seen[size_t(k)];
    }
  }
  for (const BlockSymbol& s : set.symbols) {
    // The two sides are independent: each takes the colour nearest to its own pixels.
    int onError = INT_MAX, offError = INT_MAX;
    uint8_t on = 0, off = 0;
    for (int k = 0; k < kinds; ++k) {
      int set = 0;
      for (uint64_t parts = s.parts; parts != 0; parts &= parts - 1) {
        set += partCost[size_t(k)][size_t(__builtin_ctzll(parts))];
      }
      if (set < onError) {
        onError = set;
        on = seen[size_t(k)];
      }
      if (total[size_t(k)] - set < offError) {
        offError = total[size_t(k)] - set;
        off = seen[size_t(k)];
      }
    }
    if (onError + offError < bestError) {
      bestError = onError + offError;
      best = {s.glyph, on, off};
    }
  }
  return best;
}

}  // namespace host::terminal
