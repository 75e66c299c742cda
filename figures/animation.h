#pragma once
// The figure animation: scenes of one or two striped tubes until a key (or a scene limit).
// One run serves three programs; the variant value says which and carries what differs.
#include <array>
#include <cstdint>
#include <variant>

#include "figures/beads.h"
#include "figures/settings.h"
#include "platform/process.h"

namespace figures {

using platform::FarPtr;

// The working pattern's side: room for the largest pattern tile, 324 pixels.
constexpr int16_t kWorkPatternSide = 18;

// The 42 images of a run: working pattern (18 x 18), light map and 2 x 20 beads (15 x 15).
struct AnimationImages {
  FarPtr workPattern{};
  FarPtr lightMap{};
  std::array<FarPtr, kMaxBeads> firstBeads{};
  std::array<FarPtr, kMaxBeads> secondBeads{};
};

// VORNA.EXE: the images live in its resident data segment, laid out once at its start-up
// (saver/resident.h); every run sets the graphics mode and the palette, draws the logo
// transparent at (90, 145) and decodes the settings from bytes 3 to 8 of the command tail copy.
// Nothing is allocated.
struct SaverVariant {
  AnimationImages images;
  FarPtr logo;             // the 20 x 30 logo Image in the program's constant data
  FarPtr commandTailCopy;  // the saver's 80-byte copy: length byte, then the characters
};

// SETVORNA.EXE's preview: the settings are decoded from the setup's current parameter string
// on every run; the images are allocated at the start and released on every way out.
struct PreviewVariant {
  const uint8_t* parameters;  // the seven characters, blank delay first
};

// DEMO.EXE: the caller has set the mode and palette, drawn the logo and decoded the settings;
// the images are allocated at the start and released on every way out.
struct DemoVariant {};

using AnimationVariant = std::variant<SaverVariant, PreviewVariant, DemoVariant>;

// Runs scenes until a key has been read (left in lastScanCode / lastKeyChar) or until
// sceneLimit scenes are complete (0: no limit; the demo passes 3). `settings` is the program's
// record: the saver and preview variants fill it by decoding, the demo's is used as given.
void runAnimation(platform::Process& p, Settings& settings, int16_t sceneLimit,
                  const AnimationVariant& variant);

// Fixed storage for the saver's images inside its load image, headers written.
AnimationImages reserveAnimationImages(platform::Process& p);

}  // namespace figures
