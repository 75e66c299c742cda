#pragma once
// Figure paths: three sine terms across and three cosine terms down, each with a whole-number
// frequency, so that every path closes after 360 degrees.
#include <array>
#include <cstdint>

#include "figures/settings.h"
#include "platform/process.h"

namespace figures {

struct FigurePath {
  std::array<int16_t, 3> yFrequency{};  // -6 to 6, never 0, absolute values all different
  std::array<int16_t, 3> xFrequency{};
  std::array<int16_t, 3> yAmplitude{};  // |a| from 20 to yAmplitudeMax
  std::array<int16_t, 3> xAmplitude{};
};

struct PathPoint {
  int16_t row = 0;
  int16_t column = 0;
  friend bool operator==(PathPoint, PathPoint) = default;
};

// Fills `path` with new terms; `firstPath` is given for the second figure only, whose
// horizontal frequencies must not add up to the same sum as the first figure's.
void choosePath(platform::Process& p, FigurePath& path, const Settings& settings,
                const FigurePath* firstPath = nullptr);

// The point at angle t (0 to 360) around row 100, column 160.
PathPoint pathPoint(const FigurePath& path, int16_t t);

// pathPoint at every angle from 0 to 360, as a scene walks them: each term's angle steps by
// its frequency and each product comes from a table of mulDiv over the 201 sine values, made
// by stepping its quotient (kit::MulDivSteps), so the points are pathPoint's without its
// divisions.
using PathPoints = std::array<PathPoint, 361>;
void pathPoints(const FigurePath& path, PathPoints& points);

}  // namespace figures
