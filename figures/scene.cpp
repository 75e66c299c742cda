#include "figures/scene.h"

#include "kit/arith.h"
#include "kit/stamp.h"
#include "platform/services.h"

namespace figures {

// Only the image pointers are set; beadCount stays 0 until buildBeadSet fills it in, and
// advanceFigure divides by it.
SceneState sceneStateFor(const AnimationImages& images) {
  SceneState scene;
  scene.figure[0].beads.bead = images.firstBeads;
  scene.figure[1].beads.bead = images.secondBeads;
  scene.work.workPattern = images.workPattern;
  scene.work.lightMap = images.lightMap;
  return scene;
}

namespace {

bool decideClear(platform::Process& p, ClearScreen clearScreen) {
  bool clear = false;
  if (clearScreen != ClearScreen::Never) {
    clear = kit::randomIn(p, 0, 4) != 0;
    // Always overrides a drawn 0 but still uses up a random number; Never draws none.
    if (!clear && clearScreen == ClearScreen::Always) clear = true;
  }
  return clear;
}

void decideBackground(platform::Process& p, Background background, FarPtr workPattern) {
  switch (background) {
    case Background::Black:
      // Zeroing the tile makes the dissolve that follows end in black.
      kit::fillImage(p, workPattern, 0);
      break;
    case Background::Pattern:
      break;
    case Background::Random:
      if (kit::randomIn(p, 0, 4) != 0) kit::fillImage(p, workPattern, 0);
      break;
  }
}

int16_t decideFigureCount(platform::Process& p, FigureCount figureCount) {
  switch (figureCount) {
    case FigureCount::One:
      return 1;
    case FigureCount::Two:
      return 2;
    case FigureCount::Random:
      break;
  }
  return kit::randomIn(p, 0, 1) == 1 ? 1 : 2;
}

}  // namespace

bool runScene(platform::Process& p, const Settings& settings, SceneState& scene) {
  Figure& first = scene.figure[0];
  Figure& second = scene.figure[1];

  // Both sets are built, and both paths chosen, whether one or two figures are drawn.
  if (buildBeadSet(p, first.beads, settings, scene.work)) return true;
  if (buildBeadSet(p, second.beads, settings, scene.work)) return true;
  choosePath(p, first.path, settings);
  choosePath(p, second.path, settings, &first.path);

  if (decideClear(p, settings.clearScreen)) {
    // The working pattern holds the second figure's tile now.
    decideBackground(p, settings.background, scene.work.workPattern);
    if (dissolveIntoPattern(p, scene.work.workPattern)) return true;
  }

  const int16_t figureCount = decideFigureCount(p, settings.figureCount);
  for (Figure& figure : scene.figure) {
    figure.cursor = 0;
    figure.previous = pathPoint(figure.path, 0);
  }
  PathPoints& firstPoints = scene.points[0];
  PathPoints& secondPoints = scene.points[1];
  pathPoints(first.path, firstPoints);
  if (figureCount == 2) pathPoints(second.path, secondPoints);

  for (int16_t t = 1; t <= 360; ++t) {
    if (advanceFigure(p, first, firstPoints[size_t(t)])) return true;
    if (figureCount == 2 && advanceFigure(p, second, secondPoints[size_t(t)])) return true;
    platform::biosWait(p, 0, settings.stepDelayMicros);
  }
  return false;
}

bool advanceFigure(platform::Process& p, Figure& figure, PathPoint point) {
  if (point == figure.previous) return false;
  const int16_t dy = int16_t(point.row - figure.previous.row);
  const int16_t dx = int16_t(point.column - figure.previous.column);
  const int16_t steps = kit::maxOf(kit::absValue(dy), kit::absValue(dx));
  for (int16_t i = 1; i <= steps; ++i) {
    figure.cursor = int16_t((figure.cursor + 1) % figure.beads.beadCount);
    // The bead's centre on the line. (Stepping the quotients with their remainders instead of
    // dividing was measured slower: the divisions overlap the stamp and the poll, and the
    // stepped state does not stay in registers across the calls.)
    const int16_t row = int16_t(kit::mulDiv(i, dy, steps) + figure.previous.row - kBeadCentre);
    const int16_t column =
        int16_t(kit::mulDiv(i, dx, steps) + figure.previous.column - kBeadCentre);
    // The stamp's drawing and the poll after it are spent as one sum.
    const uint64_t drawing =
        kit::stampOnScreenUnspent(p, figure.beads.bead[size_t(figure.cursor)], row, column);
    platform::pollKeyAfter(p, drawing);
    if (p.lastScanCode != 0) return true;
  }
  figure.previous = point;
  return false;
}

}  // namespace figures
