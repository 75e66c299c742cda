#include "figures/path.h"

#include <array>

#include "kit/arith.h"

namespace figures {
namespace {

constexpr int16_t kCentreRow = 100;
constexpr int16_t kCentreColumn = 160;
constexpr int16_t kAmplitudeMin = 20;

bool acceptable(int16_t f, int16_t differentFromA, int16_t differentFromB) {
  return f != 0 && kit::absValue(f) != kit::absValue(differentFromA) &&
         kit::absValue(f) != kit::absValue(differentFromB);
}

// Redrawn until it is not 0 and its absolute value differs from the others' (0 = none yet).
int16_t drawFrequency(platform::Process& p, int16_t other1, int16_t other2) {
  int16_t f;
  do {
    f = kit::randomIn(p, -6, 6);
  } while (!acceptable(f, other1, other2));
  return f;
}

void chooseFrequencies(platform::Process& p, std::array<int16_t, 3>& f) {
  f[0] = drawFrequency(p, 0, 0);
  f[1] = drawFrequency(p, f[0], 0);
  f[2] = drawFrequency(p, f[0], f[1]);
}

int16_t sumOf(const std::array<int16_t, 3>& f) {
  return int16_t(f[0] + f[1] + f[2]);
}

void chooseAmplitudes(platform::Process& p, std::array<int16_t, 3>& a, int16_t amplitudeMax) {
  for (int16_t& amplitude : a) {
    do {
      amplitude = kit::randomIn(p, int16_t(-amplitudeMax), amplitudeMax);
    } while (kit::absValue(amplitude) < kAmplitudeMin);
  }
}

// t x f reduced by truncating division: the remainder keeps the product's sign.
int16_t termAngle(int16_t t, int16_t frequency) {
  return int16_t((t * frequency) % 360);
}

// sinDeg and cosDeg of every angle a term can reach, -359 to 359, taken from them once: a
// point is then six lookups and six rounded products, the same values by construction.
struct TermTables {
  static constexpr int32_t kLowest = -359;
  std::array<int16_t, 719> sine{}, cosine{};
  TermTables() {
    for (int32_t a = kLowest; a <= 359; ++a) {
      sine[size_t(a - kLowest)] = kit::sinDeg(int16_t(a));
      cosine[size_t(a - kLowest)] = kit::cosDeg(int16_t(a));
    }
  }
};
const TermTables& termTables() {
  static const TermTables tables;
  return tables;
}

// mulDiv(v, amplitude, 100) for v from -100 to 100, at index v + 100, stepped from v = 0 up
// without a division a value; mulDiv rounds the magnitude, so -v gives the negated value.
using ProductRow = std::array<int16_t, 201>;
void productRow(int16_t amplitude, ProductRow& row) {
  kit::MulDivSteps product(amplitude, 100);  // mulDiv(v, amplitude, 100) for v = 1, 2, ...
  row[100] = 0;
  for (size_t v = 1; v <= 100; ++v) {
    const int16_t value = product.next();
    row[100 + v] = value;
    row[100 - v] = int16_t(uint16_t(0u - uint16_t(value)));
  }
}

}  // namespace

void choosePath(platform::Process& p, FigurePath& path, const Settings& settings,
                const FigurePath* firstPath) {
  chooseFrequencies(p, path.yFrequency);
  chooseFrequencies(p, path.xFrequency);
  if (firstPath != nullptr) {
    // The third horizontal frequency is drawn again while the sums agree.
    while (sumOf(path.xFrequency) == sumOf(firstPath->xFrequency)) {
      path.xFrequency[2] = drawFrequency(p, path.xFrequency[0], path.xFrequency[1]);
    }
  }
  chooseAmplitudes(p, path.yAmplitude, settings.yAmplitudeMax);
  chooseAmplitudes(p, path.xAmplitude, settings.xAmplitudeMax);
}

PathPoint pathPoint(const FigurePath& path, int16_t t) {
  const TermTables& tables = termTables();
  int16_t row = kCentreRow;
  int16_t column = kCentreColumn;
  for (size_t k = 0; k < 3; ++k) {
    // A term's angle always lies within -359 to 359 (a remainder of a division by 360).
    const int16_t cosine =
        tables.cosine[size_t(termAngle(t, path.yFrequency[k]) - TermTables::kLowest)];
    const int16_t sine =
        tables.sine[size_t(termAngle(t, path.xFrequency[k]) - TermTables::kLowest)];
    row = int16_t(row + kit::mulDiv(cosine, path.yAmplitude[k], 100));
    column = int16_t(column + kit::mulDiv(sine, path.xAmplitude[k], 100));
  }
  return {row, column};
}

void pathPoints(const FigurePath& path, PathPoints& points) {
  const TermTables& tables = termTables();
  // Per term, mulDiv(v, amplitude, 100) of every sine value v from -100 to 100.
  std::array<ProductRow, 3> rowProduct, columnProduct;
  for (size_t k = 0; k < 3; ++k) {
    productRow(path.yAmplitude[k], rowProduct[k]);
    productRow(path.xAmplitude[k], columnProduct[k]);
  }
  std::array<int32_t, 3> yAngle{}, xAngle{};  // t x f reduced as termAngle reduces it
  for (size_t t = 0; t < points.size(); ++t) {
    int16_t row = kCentreRow;
    int16_t column = kCentreColumn;
    for (size_t k = 0; k < 3; ++k) {
      const int16_t cosine = tables.cosine[size_t(yAngle[k] - TermTables::kLowest)];
      const int16_t sine = tables.sine[size_t(xAngle[k] - TermTables::kLowest)];
      row = int16_t(row + rowProduct[k][size_t(cosine + 100)]);
      column = int16_t(column + columnProduct[k][size_t(sine + 100)]);
    }
    points[t] = {row, column};
    for (size_t k = 0; k < 3; ++k) {
      // The remainder keeps the sign of t x f: 0 to 359 for a positive frequency, -359 to 0
      // for a negative one.
      yAngle[k] += path.yFrequency[k];
      if (yAngle[k] >= 360) yAngle[k] -= 360;
      if (yAngle[k] <= -360) yAngle[k] += 360;
      xAngle[k] += path.xFrequency[k];
      if (xAngle[k] >= 360) xAngle[k] -= 360;
      if (xAngle[k] <= -360) xAngle[k] += 360;
    }
  }
}

}  // namespace figures
