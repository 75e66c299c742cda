#pragma once
// One scene of the animation: two bead sets, two paths, the clear and the drawing.
#include <array>
#include <cstdint>

#include "figures/animation.h"
#include "figures/beads.h"
#include "figures/path.h"

namespace figures {

struct Figure {
  BeadSet beads;
  FigurePath path;
  PathPoint previous;  // the last point advanced to
  int16_t cursor = 0;  // the bead stamped last, 0 to beadCount - 1
};

// Both figures and what their builds share; owned by one run.
struct SceneState {
  std::array<Figure, 2> figure;
  BeadWorkspace work;
  std::array<PathPoints, 2> points;  // each figure's path points of the scene
};

SceneState sceneStateFor(const AnimationImages& images);

// Returns true when a key ended the scene (and with it the run).
bool runScene(platform::Process& p, const Settings& settings, SceneState& scene);

// Stamps the figure's beads along the straight line to `point`, polling after each stamp.
// Returns true when a key was read.
bool advanceFigure(platform::Process& p, Figure& figure, PathPoint point);

// The Screen dissolved in 25 passes into the working pattern tiled over it, a poll after each
// pass. Returns true when a key was read (the picture is then half dissolved).
bool dissolveIntoPattern(platform::Process& p, FarPtr workPattern);

}  // namespace figures
