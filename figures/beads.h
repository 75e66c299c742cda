#pragma once
// Bead sets: the 15 x 15 cross-sections of a tube, one per column of a coloured pattern tile,
// shaded from above by the light map.
#include <array>
#include <cstdint>

#include "figures/settings.h"
#include "kit/image.h"
#include "platform/process.h"

namespace figures {

using platform::FarPtr;

constexpr int16_t kMaxBeads = 20;  // the widest pattern tile has 20 columns
constexpr int16_t kBeadCentre = kBeadSize / 2;

struct BeadSet {
  std::array<FarPtr, kMaxBeads> bead{};  // 15 x 15 Images; the first beadCount are used
  int16_t beadCount = 0;                 // the chosen tile's column count
  int16_t radius = 0;                    // tube radius in pixels
};

// What the builds of one scene share: the working pattern (18 x 18 of room; after a scene's
// builds it holds the second figure's coloured tile), the colour slots and the light map.
struct BeadWorkspace {
  FarPtr workPattern{};
  FarPtr lightMap{};
  kit::SlotTable colourSlots{};
};

struct RimPoint {
  int16_t row;
  int16_t columnOffset;  // never positive between 90 and 270 degrees
  friend bool operator==(RimPoint, RimPoint) = default;
};

// The rim points of the spokes of one radius, from the top of the disc (270 degrees) down to
// its bottom (90), one degree at a time, leaving out each point equal to the one before it
// (starting from column offset 0, row 0). They are the same for every bead of a set.
struct BeadRim {
  std::array<RimPoint, 181> point{};
  int16_t count = 0;
};
BeadRim beadRim(int16_t radius);

// One bead: two spokes for each rim point, each point taking the next band (row) of
// tile column `column`, cycling through the bandCount rows.
void drawBead(platform::Process& p, FarPtr bead, FarPtr workPattern, int16_t column,
              int16_t bandCount, const BeadRim& rim);

// The spokes of every bead of a set are the same lines; only their colours differ. They are
// traced once into a band map (per pixel, the band of the last spoke over it plus 1, or 0),
// and each 15 x 15 bead is then filled from its tile column by lookup: the pixels of a fill
// with 0 and drawBead, and, spent at once, the machine time those spend.
struct BandMap {
  std::array<uint8_t, kBeadSize * kBeadSize> band{};
  uint64_t beadNanos = 0;
};
BandMap bandMap(int16_t bandCount, const BeadRim& rim);
void fillBead(platform::Process& p, FarPtr bead, FarPtr workPattern, int16_t column,
              const BandMap& map);

// The light map of `radius`, 8 at the bottom of the disc up to 15 at the top.
void drawLightMap(platform::Process& p, FarPtr lightMap, int16_t radius);

// Builds one figure's bead set in place. Returns true when a key read by one of its polls
// stopped it; whatever it left half built is then not to be used.
bool buildBeadSet(platform::Process& p, BeadSet& set, const Settings& settings,
                  BeadWorkspace& work);

}  // namespace figures
