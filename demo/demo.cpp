// DEMO.EXE's main: settings, logo, three scenes, the three-panel notice, one key, the end.
#include "demo/demo.h"

#include "data/logo.h"
#include "figures/animation.h"
#include "kit/image.h"
#include "kit/panels.h"
#include "kit/program.h"
#include "kit/text.h"
#include "platform/services.h"

namespace demo {
namespace {

// PSP, then the load image: platform buffers, the logo, the small font, the frame tile and
// the stack; 16 KB.
constexpr uint16_t kImageParagraphs = 1024;
constexpr uint16_t kTailSettingsOffset = 3;
constexpr int16_t kSceneLimit = 3;
constexpr int16_t kLogoRow = 90, kLogoCol = 145;
constexpr int16_t kPanelRows = 30, kPanelCols = 140, kPanelCol = 90;
constexpr int16_t kCentreCol = 160;

// Small-font slots 0..8: the shadow, then yellow rows fading to orange.
constexpr uint8_t kTextSlots[16] = {0, 240, 223, 223, 222, 30, 29, 28, 28};

void drawNoticeLine(kit::Program& p, const char* text, int16_t row) {
  kit::drawStringCentred(p, text, kit::kScreen, row, kCentreCol, kTextSlots);
}

void demoMain(kit::Program& p) {
  figures::Settings settings = settingsFromCommandTail(p);
  platform::setGraphicsMode(p);
  kit::loadDefaultPalette(p);
  const platform::FarPtr logo = platform::placeConstant(p, data::logoImage);
  kit::copyImage(p, logo, kit::kScreen, kLogoRow, kLogoCol, kit::opaque);
  figures::runAnimation(p, settings, kSceneLimit, figures::DemoVariant{});

  kit::selectSmallFont(p);
  kit::openPanel(p, kPanelRows, kPanelCols, 3, kPanelCol);
  drawNoticeLine(p, "THIS IS NOT A SCREENSAVER,", 10);
  drawNoticeLine(p, "THIS IS A DEMONSTRATION ONLY.", 20);
  kit::openPanel(p, kPanelRows, kPanelCols, 83, kPanelCol);
  drawNoticeLine(p, "FOR LOOKING THE VORNA", 90);
  drawNoticeLine(p, "USE SETVORNA.EXE.", 100);
  kit::openPanel(p, kPanelRows, kPanelCols, 163, kPanelCol);
  drawNoticeLine(p, "PRESS ANY KEY TO EXIT.", 175);
  platform::readKey(p);
}

}  // namespace

figures::Settings settingsFromCommandTail(const platform::Process& p) {
  return figures::decodeSettings(&p.commandTail[kTailSettingsOffset]);
}

platform::ProgramEntry demoProgram() {
  return {"DEMO", kImageParagraphs, [](const platform::Launch& launch) {
            platform::runOrdinaryProgram<kit::Program>(launch, demoMain);
          }};
}

}  // namespace demo
