#include "figures/beads.h"

#include "data/patterns.h"
#include "kit/arith.h"
#include "kit/lines.h"
#include "platform/services.h"

namespace figures {
namespace {

RimPoint rimPoint(int16_t angle, int16_t radius) {
  return {int16_t(kit::mulDiv(kit::sinDeg(angle), radius, 100) + beadCentre),
          kit::mulDiv(kit::cosDeg(angle), radius, 100)};
}

// Two spokes from the rim to the centre, mirror images of each other.
void drawSpokes(platform::Process& p, int16_t colour, RimPoint rim, FarPtr target) {
  kit::drawLine(p, colour, rim.row, int16_t(beadCentre + rim.columnOffset), beadCentre, beadCentre,
                target);
  kit::drawLine(p, colour, rim.row, int16_t(beadCentre - rim.columnOffset), beadCentre, beadCentre,
                target);
}

bool keyRead(platform::Process& p) {
  platform::pollKey(p);
  return p.lastScanCode != 0;
}

}  // namespace

BeadRim beadRim(int16_t radius) {
  BeadRim rim;
  RimPoint previous{0, 0};
  for (int16_t angle = 270; angle >= 90; --angle) {
    const RimPoint point = rimPoint(angle, radius);
    if (point == previous) continue;
    rim.point[size_t(rim.count++)] = point;
    previous = point;
  }
  return rim;
}

// The disc from its top down both sides to its bottom, as fan-shaped sectors of the column's
// colours meeting at the centre.
void drawBead(platform::Process& p, FarPtr bead, FarPtr workPattern, int16_t column,
              int16_t bandCount, const BeadRim& rim) {
  int16_t band = -1;
  for (int16_t k = 0; k < rim.count; ++k) {
    band = int16_t((band + 1) % bandCount);
    const int16_t colour = kit::getPixel(p, workPattern, band, column);
    drawSpokes(p, colour, rim.point[size_t(k)], bead);
  }
}

// Every angle is drawn, with no previous-point test; later spokes overwrite earlier ones.
void drawLightMap(platform::Process& p, FarPtr lightMap, int16_t radius) {
  kit::fillImage(p, lightMap, 0);
  RimPoint previous{};
  int16_t previousValue = 0;
  for (int16_t angle = 90; angle <= 270; ++angle) {
    const RimPoint rim = rimPoint(angle, radius);
    const int16_t value = int16_t((angle - 90) / 23 + 8);
    // The same two spokes in the same value as the angle before change no pixel: skipped.
    if (value == previousValue && rim == previous) continue;
    drawSpokes(p, value, rim, lightMap);
    previous = rim;
    previousValue = value;
  }
}

bool buildBeadSet(platform::Process& p, BeadSet& set, const Settings& settings,
                  BeadWorkspace& work) {
  // 1. Tile, header and pixels, into the working pattern.
  const int16_t index = kit::randomIn(p, 0, data::kPatternTileCount - 1);
  const auto tile = data::patternTiles[size_t(index)];
  p.m.memory().copyIn(work.workPattern, tile.data(), tile.size());

  // 2. Colours: slot 0 stays 0 (it is never a class), slots 1 to 15 drawn anew.
  work.colourSlots[0] = 0;
  for (int16_t slot = 1; slot <= 15; ++slot) {
    work.colourSlots[slot] = uint8_t(kit::randomIn(p, 8, 247));
  }
  kit::recolourImage(p, work.workPattern, work.colourSlots);

  // 3. Bands around the tube, beads along it.
  const int16_t bandCount = int16_t(kit::imageRows(p, work.workPattern));
  set.beadCount = int16_t(kit::imageCols(p, work.workPattern));

  // 4. Radius.
  set.radius = kit::randomIn(p, settings.radiusMin, settings.radiusMax);

  // 5. Beads.
  const BeadRim rim = beadRim(set.radius);
  for (int16_t i = 0; i < set.beadCount; ++i) {
    if (keyRead(p)) return true;
    kit::fillImage(p, set.bead[size_t(i)], 0);
    drawBead(p, set.bead[size_t(i)], work.workPattern, i, bandCount, rim);
  }

  // 6. Light map with the same radius.
  drawLightMap(p, work.lightMap, set.radius);

  // 7. Shading.
  for (int16_t i = 0; i < set.beadCount; ++i) {
    if (keyRead(p)) return true;
    kit::shadeImage(p, set.bead[size_t(i)], work.lightMap);
  }
  return false;
}

}  // namespace figures
