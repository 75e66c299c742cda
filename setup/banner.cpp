#include "setup/banner.h"

#include <span>

#include "data/banner_art.h"
#include "data/emblem.h"
#include "kit/arith.h"
#include "kit/image.h"
#include "kit/lines.h"
#include "kit/text.h"
#include "platform/services.h"
#include "setup/slots.h"

namespace setup {

namespace {

using kit::FarPtr;

struct Form {
  const char* title;
  const uint8_t* largeSlots;
  const uint8_t* smallSlots;
  uint16_t penLiftHigh;  // the pause at a pen lift, high word of microseconds
  bool keysEndTracing;
  bool dropEarlyKeys;
};

const Form& formOf(BannerForm form) {
  static const Form setupForm{"VORNA SETUP UTILITY", kHighlightSlots, kNoteSlots, 2, true, false};
  static const Form installerForm{
      "INSTALLATION UTILITY", kInstallTitleSlots, kInstallNoteSlots, 1, false, true};
  return form == BannerForm::kSetup ? setupForm : installerForm;
}

// The notice line is ours: what a user may do with the package.
constexpr const char* kNotice = "Copy and share freely";

// The pictures the banner copies from, placed in the program's data.
struct Pictures {
  FarPtr sprites[3];
  FarPtr scene;
  FarPtr knob;
  FarPtr frames[data::kFlagFrameCount];
};

Pictures placePictures(kit::Program& p) {
  Pictures pictures{};
  for (size_t i = 0; i < 3; ++i) {
    pictures.sprites[i] = platform::placeConstant(p, data::sparkleSprites[i]);
  }
  pictures.scene = platform::placeConstant(p, data::sceneImage);
  pictures.knob = platform::placeConstant(p, data::knobImage);
  for (size_t i = 0; i < data::kFlagFrameCount; ++i) {
    pictures.frames[i] = platform::placeConstant(p, data::flagFrameImages[i]);
  }
  return pictures;
}

// Traces the emblem on the Screen with the sparkles, one stamp a step. False when a key
// ended it (setup form).
bool traceEmblem(kit::Program& p, const Form& form, const Pictures& pictures) {
  const auto& path = data::emblemPath;
  size_t next = 0;
  const auto word = [&] { return path[next++]; };
  int16_t stampCounter = 0;
  int16_t r0 = word();
  int16_t c0 = word();
  for (;;) {
    if (path[next] == 0 && path[next + 1] == 0) return true;
    int16_t r1 = 0, c1 = 0;
    if (path[next] == 0) {  // pen lift: the next point starts a stroke
      ++next;
      r0 = word();
      c0 = word();
      r1 = word();
      c1 = word();
      platform::biosWait(p, form.penLiftHigh, 0);
    } else {
      r1 = word();
      c1 = word();
    }
    const int16_t dr = int16_t(r1 - r0), dc = int16_t(c1 - c0);
    const int16_t steps = kit::maxOf(kit::absValue(dr), kit::absValue(dc));
    for (int16_t i = 1; i <= steps; ++i) {
      if (form.keysEndTracing) {
        platform::pollKey(p);
        if (p.lastScanCode != 0) return false;
      }
      stampCounter = int16_t((stampCounter + 1) % 9);
      const int16_t row = int16_t(kit::mulDiv(i, dr, steps) + r0 - 6);
      const int16_t col = int16_t(kit::mulDiv(i, dc, steps) + c0 + 4);
      kit::copyPixelBlock(p, pictures.sprites[stampCounter / 3], 5, 5, kit::kScreen,
                          kit::kScreenRows, kit::kScreenCols, row, col, kit::transparent);
      platform::biosWait(p, 0, 2000);
    }
    r0 = r1;
    c0 = c1;
  }
}

}  // namespace

void showBanner(kit::Program& p, BannerForm which) {
  const Form& form = formOf(which);
  const Pictures pictures = placePictures(p);

  const FarPtr banner = kit::allocImage(p, kit::kScreenRows, kit::kScreenCols);
  kit::fillImage(p, banner, 0);
  kit::selectLargeFont(p);
  kit::drawStringCentred(p, "BRISAL SOFTWARE", banner, 165, 160, form.largeSlots);
  kit::drawStringCentred(p, "presents", banner, 185, 160, form.largeSlots);
  kit::dissolveToScreen(p, banner);

  if (!traceEmblem(p, form, pictures)) {
    kit::releaseImagesFrom(p, banner);
    return;
  }

  // The picture takes the traced emblem; the maker's texts give way to the program's.
  kit::copyImage(p, kit::kScreen, banner, 0, 0, kit::opaque);
  kit::fillRect(p, 0, 40, kit::kScreenCols, banner, 160, 0);
  kit::drawStringCentred(p, form.title, banner, 165, 160, form.largeSlots);
  kit::selectSmallFont(p);
  kit::drawString(p, "Version 1.0", banner, 140, 235, form.smallSlots);
  kit::drawString(p, kNotice, banner, 150, 190, form.smallSlots);
  kit::drawStringCentred(p, "Press any key to continue...", banner, 190, 160, form.smallSlots);
  kit::dissolveToScreen(p, banner);

  kit::copyImage(p, pictures.scene, banner, 102, 114, kit::transparent);
  kit::drawLine(p, 17, 23, 116, 121, 116, banner);
  kit::copyImage(p, pictures.knob, banner, 18, 114, kit::opaque);
  kit::copyImage(p, pictures.frames[0], banner, 22, 117, kit::opaque);
  kit::dissolveToScreen(p, banner);
  kit::releaseImagesFrom(p, banner);

  if (form.dropEarlyKeys) {
    // Keys typed while the banner built up are not an answer: the wait needs a fresh one.
    for (int i = 0; i < 8; ++i) platform::pollKey(p);
    p.lastScanCode = 0;
  }

  int16_t frame = 0;
  while (p.lastScanCode == 0) {
    frame = int16_t((frame + 1) % 6);
    kit::copyImage(p, pictures.frames[frame], kit::kScreen, 22, 117, kit::opaque);
    platform::biosWait(p, 1, 30000);
    platform::pollKey(p);
  }
  kit::fillRect(p, 0, 10, kit::kScreenCols, kit::kScreen, 190, 0);
}

}  // namespace setup
