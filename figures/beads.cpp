#include "figures/beads.h"

#include <cstring>

#include "data/patterns.h"
#include "kit/arith.h"
#include "kit/lines.h"
#include "kit/shapes.h"
#include "platform/cost.h"
#include "platform/services.h"

namespace figures {
namespace {

RimPoint rimPoint(int16_t angle, int16_t radius) {
  return {int16_t(kit::mulDiv(kit::sinDeg(angle), radius, 100) + kBeadCentre),
          kit::mulDiv(kit::cosDeg(angle), radius, 100)};
}

// Two spokes from the rim to the centre, mirror images of each other.
void drawSpokes(platform::Process& p, int16_t colour, RimPoint rim, FarPtr target) {
  kit::drawLine(p, colour, rim.row, int16_t(kBeadCentre + rim.columnOffset), kBeadCentre,
                kBeadCentre, target);
  kit::drawLine(p, colour, rim.row, int16_t(kBeadCentre - rim.columnOffset), kBeadCentre,
                kBeadCentre, target);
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

BandMap bandMap(int16_t bandCount, const BeadRim& rim) {
  BandMap map;
  const kit::Surface surface{platform::hostBytes(map.band.data()), kBeadSize, kBeadSize};
  map.beadNanos = platform::cost::drawing(uint64_t(kBeadSize) * kBeadSize);  // the fill with 0
  int16_t band = -1;
  for (int16_t k = 0; k < rim.count; ++k) {
    band = int16_t((band + 1) % bandCount);
    const RimPoint point = rim.point[size_t(k)];
    const auto left = int16_t(kBeadCentre + point.columnOffset);
    const auto right = int16_t(kBeadCentre - point.columnOffset);
    kit::traceLine(surface, uint8_t(band + 1), point.row, left, kBeadCentre, kBeadCentre);
    kit::traceLine(surface, uint8_t(band + 1), point.row, right, kBeadCentre, kBeadCentre);
    map.beadNanos += platform::cost::spots(1) +  // the colour's getPixel
                     kit::lineNanos(point.row, left, kBeadCentre, kBeadCentre) +
                     kit::lineNanos(point.row, right, kBeadCentre, kBeadCentre);
  }
  return map;
}

void fillBead(platform::Process& p, FarPtr bead, FarPtr workPattern, int16_t column,
              const BandMap& map) {
  const kit::Surface pattern = kit::surfaceOf(p, workPattern);
  std::array<uint8_t, 19> colourOfBand{};  // band + 1 -> colour; 0 stays 0
  for (int32_t band = 0; band < 18; ++band) {
    const bool inside = band < pattern.rows && column >= 0 && column < pattern.cols;
    colourOfBand[size_t(band + 1)] = inside ? pattern.row(band)[column] : 0;
  }
  platform::Bytes pixel = kit::pixelsOf(p, bead);
  for (size_t i = 0; i < map.band.size(); ++i) pixel[i] = colourOfBand[map.band[i]];
  p.pc.spend(map.beadNanos);
}

namespace {

// Every angle is drawn, with no previous-point test; later spokes overwrite earlier ones.
// Traced on a cleared surface; gives the machine time drawLine would spend on the spokes.
uint64_t traceLightMap(const kit::Surface& surface, int16_t radius) {
  uint64_t nanos = 0;
  RimPoint previous{};
  int16_t previousValue = 0;
  for (int16_t angle = 90; angle <= 270; ++angle) {
    const RimPoint rim = rimPoint(angle, radius);
    const int16_t value = int16_t((angle - 90) / 23 + 8);
    // The same two spokes in the same value as the angle before change no pixel: skipped.
    if (value == previousValue && rim == previous) continue;
    for (const auto column :
         {int16_t(kBeadCentre + rim.columnOffset), int16_t(kBeadCentre - rim.columnOffset)}) {
      kit::traceLine(surface, uint8_t(value), rim.row, column, kBeadCentre, kBeadCentre);
      nanos += kit::lineNanos(rim.row, column, kBeadCentre, kBeadCentre);
    }
    previous = rim;
    previousValue = value;
  }
  return nanos;
}

// What every bead set of a radius from 1 to 7 shares, made once: its rim, and its 15 x 15
// light map with the time its spokes take.
struct RadiusShapes {
  BeadRim rim;
  std::array<uint8_t, kBeadSize * kBeadSize> lightMap{};
  uint64_t lightMapNanos = 0;
};

const RadiusShapes* shapesFor(int16_t radius) {
  static const auto shapes = [] {
    std::array<RadiusShapes, kBeadSize / 2 + 1> all{};
    for (int16_t r = 1; r <= kBeadSize / 2; ++r) {
      all[size_t(r)].rim = beadRim(r);
      const kit::Surface surface{platform::hostBytes(all[size_t(r)].lightMap.data()), kBeadSize,
                                 kBeadSize};
      all[size_t(r)].lightMapNanos = traceLightMap(surface, r);
    }
    return all;
  }();
  return radius >= 1 && radius <= kBeadSize / 2 ? &shapes[size_t(radius)] : nullptr;
}

}  // namespace

void drawLightMap(platform::Process& p, FarPtr lightMap, int16_t radius) {
  const kit::Surface surface = kit::shapeSurface(p, lightMap);
  const uint64_t cleared = uint64_t(surface.rows) * uint64_t(surface.cols);
  platform::fillBytes(surface.pixels, 0, size_t(cleared));
  const RadiusShapes* shapes = shapesFor(radius);
  uint64_t spokes;
  if (shapes != nullptr && surface.rows == kBeadSize && surface.cols == kBeadSize) {
    platform::copyToFar(surface.pixels, shapes->lightMap.data(), shapes->lightMap.size());
    spokes = shapes->lightMapNanos;
  } else {
    spokes = traceLightMap(surface, radius);
  }
  // What fillImage and drawLine spend on the same work.
  p.pc.spend(platform::cost::drawing(cleared) + spokes);
}

bool buildBeadSet(platform::Process& p, BeadSet& set, const Settings& settings,
                  BeadWorkspace& work) {
  // 1. Tile, header and pixels, into the working pattern.
  const int16_t index = kit::randomIn(p, 0, data::kPatternTileCount - 1);
  const auto tile = data::patternTiles[size_t(index)];
  p.pc.copyIn(work.workPattern, tile.data(), tile.size());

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

  // 5. Beads: the spokes are the same lines for every bead of the set, traced once.
  const RadiusShapes* shapes = shapesFor(set.radius);
  const BeadRim rim = shapes != nullptr ? shapes->rim : beadRim(set.radius);
  const BandMap map = bandMap(bandCount, rim);
  for (int16_t i = 0; i < set.beadCount; ++i) {
    if (keyRead(p)) return true;
    const FarPtr bead = set.bead[size_t(i)];
    if (kit::imageRows(p, bead) == kBeadSize && kit::imageCols(p, bead) == kBeadSize) {
      fillBead(p, bead, work.workPattern, i, map);
    } else {
      kit::fillImage(p, bead, 0);
      drawBead(p, bead, work.workPattern, i, bandCount, rim);
    }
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
