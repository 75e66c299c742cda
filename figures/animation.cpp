/*
 * Plays scenes one after another over a single set of images until a scene reports a key or the
 * limit is reached. The saver draws into static images handed to it ready-made, while the preview
 * and the demo allocate theirs for the run and release them after it. Both routes zero
 * lastScanCode before the first scene, because the polls inside a scene take a nonzero value there
 * as a key and stop.
 */
#include "figures/animation.h"

#include "figures/scene.h"
#include "kit/image.h"
#include "platform/services.h"

namespace figures {
namespace {

constexpr int16_t kLogoRow = 90;
constexpr int16_t kLogoColumn = 145;
constexpr uint16_t kTailSettingsOffset = 3;  // tail bytes 3 to 8: positions 2 to 7

// The setup's preview and the demo: in this order, and released together from the first.
AnimationImages allocateAnimationImages(platform::Process& p) {
  AnimationImages images;
  images.workPattern = kit::allocImage(p, kWorkPatternSide, kWorkPatternSide);
  images.lightMap = kit::allocImage(p, kBeadSize, kBeadSize);
  for (FarPtr& bead : images.firstBeads) bead = kit::allocImage(p, kBeadSize, kBeadSize);
  for (FarPtr& bead : images.secondBeads) bead = kit::allocImage(p, kBeadSize, kBeadSize);
  return images;
}

// The header must be written here, since buildBeadSet later reads each bead's rows and columns to
// choose between its lookup fill and drawing spokes.
FarPtr reserveImage(platform::Process& p, uint16_t rows, uint16_t cols) {
  const FarPtr image = platform::reserveStatic(p, kit::imageBytes(rows, cols));
  kit::writeImageHeader(p, image, rows, cols);
  return image;
}

void runScenes(platform::Process& p, const Settings& settings, int16_t sceneLimit,
               const AnimationImages& images) {
  SceneState scene = sceneStateFor(images);
  // A limit of 3 runs scenes 0, 1 and 2. With 0 the count is never compared, so only a key ends
  // the loop; a negative limit runs nothing.
  for (int16_t scenes = 0; sceneLimit == 0 || scenes < sceneLimit; ++scenes) {
    if (runScene(p, settings, scene)) return;
  }
}

void runSaver(platform::Process& p, Settings& settings, int16_t sceneLimit,
              const SaverVariant& saver) {
  platform::setGraphicsMode(p);
  kit::loadDefaultPalette(p);
  kit::copyImage(p, saver.logo, kit::kScreen, kLogoRow, kLogoColumn, kit::transparent);
  uint8_t characters[6];
  p.pc.copyOut(characters, saver.commandTailCopy.plus(kTailSettingsOffset), 6);
  settings = decodeSettings(characters);
  p.lastScanCode = 0;
  runScenes(p, settings, sceneLimit, saver.images);
}

void runWithAllocatedImages(platform::Process& p, const Settings& settings, int16_t sceneLimit) {
  const AnimationImages images = allocateAnimationImages(p);
  p.lastScanCode = 0;
  runScenes(p, settings, sceneLimit, images);
  // A key and a reached limit both return from runScenes normally, so this one release serves
  // both.
  kit::releaseImagesFrom(p, images.workPattern);
}

}  // namespace

AnimationImages reserveAnimationImages(platform::Process& p) {
  AnimationImages images;
  images.workPattern = reserveImage(p, kWorkPatternSide, kWorkPatternSide);
  images.lightMap = reserveImage(p, kBeadSize, kBeadSize);
  for (FarPtr& bead : images.firstBeads) bead = reserveImage(p, kBeadSize, kBeadSize);
  for (FarPtr& bead : images.secondBeads) bead = reserveImage(p, kBeadSize, kBeadSize);
  return images;
}

void runAnimation(platform::Process& p, Settings& settings, int16_t sceneLimit,
                  const AnimationVariant& variant) {
  if (const auto* saver = std::get_if<SaverVariant>(&variant)) {
    runSaver(p, settings, sceneLimit, *saver);
    return;
  }
  // Skipping the blank delay leaves six characters, as many as the saver decodes. The demo matches
  // neither test and keeps the caller's settings.
  if (const auto* preview = std::get_if<PreviewVariant>(&variant)) {
    // Decoded anew on every preview: the parameters may have changed since the last one.
    settings = decodeSettings(preview->parameters + 1);
  }
  runWithAllocatedImages(p, settings, sceneLimit);
}

}  // namespace figures
