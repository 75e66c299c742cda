#include "host/terminal/block_fit.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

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
  if (width <= 0 || height <= 0 || count > 12) return set;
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

std::vector<Cover> coverOf(int width, int height, int gridWide, int gridHigh,
                           const SymbolSet& set) {
  // In units of 1 / (width * gridWide) of the cell across and 1 / (height * gridHigh) down,
  // pixel x spans [x * gridWide, (x + 1) * gridWide) and place c spans [c * width, ...).
  auto overlap = [](int a0, int a1, int b0, int b1) {
    return std::max(0, std::min(a1, b1) - std::max(a0, b0));
  };
  std::vector<Cover> cover;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::array<int, 64> share{};
      for (int r = 0; r < gridHigh; ++r) {
        const int down = overlap(y * gridHigh, (y + 1) * gridHigh, r * height, (r + 1) * height);
        if (down == 0) continue;
        for (int c = 0; c < gridWide; ++c) {
          const int across = overlap(x * gridWide, (x + 1) * gridWide, c * width, (c + 1) * width);
          share[set.partOf[size_t(r * gridWide + c)]] += down * across;
        }
      }
      for (int p = 0; p < set.parts; ++p) {
        if (share[size_t(p)] > 0) {
          cover.push_back({uint16_t(y * width + x), uint8_t(p), uint16_t(share[size_t(p)])});
        }
      }
    }
  }
  return cover;
}

namespace {
constexpr int kMaxKinds = 16;  // colours told apart in one cell
constexpr int kMaxParts = 12;  // the 2 x 6 places at most
using PerPart = std::array<std::array<int, kMaxKinds>, kMaxParts>;  // [part][kind]: area

// A set of pixels by their area and the area-weighted sums of their channels and of their
// colours' norm: enough for the error of showing them all in any one colour, since
// sum w * |c - k|^2 = sum w|c|^2 - 2 k . sum w c + |k|^2 sum w in the distance's metric.
struct Moments {
  int64_t w = 0, r = 0, g = 0, b = 0, q = 0;
  Moments& operator+=(const Moments& o) {
    w += o.w, r += o.r, g += o.g, b += o.b, q += o.q;
    return *this;
  }
};

int norm(uint32_t c) {
  return distance(c, 0);
}

// A colour as the error sum needs it: its channels and its norm.
struct Ink {
  int64_t r, g, b, n;
  int64_t errorOver(const Moments& m) const {
    return m.q - 2 * (3 * r * m.r + 4 * g * m.g + 2 * b * m.b) + n * m.w;
  }
};
// The symbol and colours of least error for a cell of `kinds` colours, summed `N` colours at a
// time (`kinds` rounded up), so that the sums run side by side.
template <int N>
FittedCell bestFit(const std::array<uint8_t, kMaxKinds>& seen, int kinds, const PerPart& perPart,
                   const SymbolSet& set, const render::RgbPalette& colours) {
  std::array<Ink, N> inks{};
  for (int k = 0; k < kinds; ++k) {
    const uint32_t c = colours[seen[size_t(k)]];
    inks[size_t(k)] = {render::redOf(c), render::greenOf(c), render::blueOf(c), norm(c)};
  }
  // What each part costs in each colour, and the whole cell.
  std::array<std::array<int64_t, N>, kMaxParts> partCost;
  std::array<int64_t, N> total{};
  for (int p = 0; p < set.parts; ++p) {
    Moments m;
    for (int k = 0; k < kinds; ++k) {
      const int64_t n = perPart[size_t(p)][size_t(k)];
      if (n == 0) continue;
      const Ink& ink = inks[size_t(k)];
      m += {n, n * ink.r, n * ink.g, n * ink.b, n * ink.n};
    }
    auto& cost = partCost[size_t(p)];
    for (int k = 0; k < N; ++k) cost[size_t(k)] = k < kinds ? inks[size_t(k)].errorOver(m) : 0;
    for (int k = 0; k < N; ++k) total[size_t(k)] += cost[size_t(k)];
  }
  FittedCell best{U' ', 0, seen[0]};
  int64_t bestError = INT64_MAX;
  for (int k = 0; k < kinds; ++k) {
    if (total[size_t(k)] < bestError) {
      bestError = total[size_t(k)];
      best.background = seen[size_t(k)];
    }
  }
  // Each symbol's side is a set of parts: its cost is one sum of two, from the costs of every
  // set of the first half of the parts and of every set of the rest.
  const int low = set.parts / 2;
  std::array<std::array<int64_t, N>, 1 << (kMaxParts / 2)> lowSums, highSums;
  auto fillSums = [&](auto& sums, int first, int count) {
    sums[0] = {};
    for (uint32_t m = 1; m < 1u << count; ++m) {
      const auto& rest = sums[m & (m - 1)];
      const auto& part = partCost[size_t(first + __builtin_ctz(m))];
      for (int k = 0; k < N; ++k) sums[m][size_t(k)] = rest[size_t(k)] + part[size_t(k)];
    }
  };
  fillSums(lowSums, 0, low);
  fillSums(highSums, low, set.parts - low);
  for (const BlockSymbol& s : set.symbols) {
    // The two sides are independent: each takes the colour nearest to its own pixels.
    const auto& lowSum = lowSums[s.parts & ((1u << low) - 1)];
    const auto& highSum = highSums[s.parts >> low];
    std::array<int64_t, N> on;
    for (int k = 0; k < N; ++k) on[size_t(k)] = lowSum[size_t(k)] + highSum[size_t(k)];
    int64_t onError = INT64_MAX, offError = INT64_MAX;
    int onKind = 0, offKind = 0;
    for (int k = 0; k < kinds; ++k) {
      if (on[size_t(k)] < onError) {
        onError = on[size_t(k)];
        onKind = k;
      }
      if (total[size_t(k)] - on[size_t(k)] < offError) {
        offError = total[size_t(k)] - on[size_t(k)];
        offKind = k;
      }
    }
    if (onError + offError < bestError) {
      bestError = onError + offError;
      best = {s.glyph, seen[size_t(onKind)], seen[size_t(offKind)]};
    }
  }
  best.error = bestError;
  return best;
}
}  // namespace

FittedCell fitCell(const uint8_t* pixels, const std::vector<Cover>& cover, const SymbolSet& set,
                   const render::RgbPalette& colours) {
  // The cell's own colours (more than 16 in one cell are taken for the 16th: rare, and only
  // a little less exact), and how much of each part has each.
  std::array<uint8_t, kMaxKinds> seen{};
  std::array<uint8_t, 256> kindOf;
  for (const Cover& e : cover) kindOf[pixels[e.pixel]] = 0xFF;
  PerPart perPart{};
  int kinds = 0;
  for (const Cover& e : cover) {
    const uint8_t index = pixels[e.pixel];
    if (kindOf[index] == 0xFF) {
      int k = 0;
      while (k < kinds && colours[seen[size_t(k)]] != colours[index]) ++k;
      if (k == kinds) {
        if (kinds < kMaxKinds) {
          seen[size_t(kinds++)] = index;
        } else {
          k = kMaxKinds - 1;
        }
      }
      kindOf[index] = uint8_t(k);
    }
    perPart[e.part][kindOf[index]] += e.weight;
  }
  switch (kinds) {
    case 1:
      return {U' ', 0, seen[0], 0};
    case 2:
      return bestFit<2>(seen, kinds, perPart, set, colours);
    case 3:
    case 4:
      return bestFit<4>(seen, kinds, perPart, set, colours);
    case 5:
    case 6:
    case 7:
    case 8:
      return bestFit<8>(seen, kinds, perPart, set, colours);
    default:
      return bestFit<kMaxKinds>(seen, kinds, perPart, set, colours);
  }
}

int64_t lookError(const uint8_t* pixels, const std::vector<Cover>& cover, uint64_t parts,
                  uint32_t ink, uint32_t paper, const render::RgbPalette& colours) {
  int64_t sum = 0;
  for (const Cover& e : cover) {
    sum +=
        int64_t(e.weight) * distance(colours[pixels[e.pixel]], parts >> e.part & 1 ? ink : paper);
  }
  return sum;
}

}  // namespace host::terminal
