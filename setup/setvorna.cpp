// SETVORNA.EXE's start-up and its main menu.
#include "setup/setvorna.h"

#include "data/fonts.h"
#include "kit/image.h"
#include "kit/menu.h"
#include "kit/panels.h"
#include "kit/text.h"
#include "platform/services.h"
#include "setup/banner.h"
#include "setup/dialogs.h"
#include "setup/go_bat.h"
#include "setup/load_directory.h"
#include "setup/parameters_menu.h"
#include "setup/slots.h"

namespace setup {
namespace {

// PSP, then the load image: platform buffers, both fonts, the frame tile, the banner's art and
// the stack; 64 KB (the fonts and the tile alone take about 15 KB).
constexpr uint16_t kImageParagraphs = 4096;

constexpr uint16_t kVideoSegment = 0xA000;
// Room the setup wants free before it starts: enough for its two backing images, the
// largest panel and the preview's images at once.
constexpr uint32_t kCheckedParagraphs = 16000;

enum MainItem : int16_t { kShowVorna, kParameters, kScreenSaver, kSave, kQuit };

// The block is taken and given back at once: only whether it fits matters.
void checkMemory(SetupProgram& p) {
  if (uint32_t{p.allocationMark} + kCheckedParagraphs > kVideoSegment) platform::outOfMemory(p);
}

void showMainMenu(SetupProgram& p) {
  if (p.mainMenuSaved) {
    kit::copyImage(p, p.mainMenuBacking, kit::kScreen, 0, 0, kit::opaque);
  } else {
    kit::openPanel(p, 113, 157, 20, 20);
    drawStatusLine(p, kit::kScreen);
  }
  kit::addMenuItemCentred(p, "Show VORNA", 30, 98);
  kit::addMenuItemCentred(p, "Parameters", 50, 98);
  kit::addMenuItemCentred(p, "Screen Saver", 70, 98);
  kit::addMenuItem(p, "Save", 110, 30);
  kit::addMenuItem(p, "Quit", 110, 118);
}

}  // namespace

void mainLoop(SetupProgram& p) {
  for (;;) {
    showMainMenu(p);
    p.mainSelection = kit::runMenu(p, p.mainSelection, kMenuSlots, kHighlightSlots, 1, 1);
    if (p.lastScanCode == platform::kScanEsc) return;  // no question, nothing saved
    kit::copyImage(p, kit::kScreen, p.mainMenuBacking, 0, 0, kit::opaque);
    p.mainMenuSaved = true;
    switch (p.mainSelection) {
      case kShowVorna:
        preview(p);
        p.mainSelection = kParameters;
        break;
      case kParameters:
        parametersMenu(p);
        p.mainSelection = kShowVorna;
        break;
      case kScreenSaver:
        screenSaverDialog(p);
        p.mainSelection = kSave;
        break;
      case kSave:
        saveDialogs(p);
        p.mainSelection = kQuit;
        break;
      default:
        if (quitDialog(p)) return;
        p.mainSelection = kParameters;
        break;
    }
  }
}

void setvornaMain(SetupProgram& p) {
  p.largeFontBlock = data::largeFontBlock();  // the package's, for the banner and the menus
  readGoBat(p);                               // still in text mode: a file error shows there
  platform::setGraphicsMode(p);
  kit::loadDefaultPalette(p);
  showBanner(p, BannerForm::kSetup);
  if (p.lastScanCode == platform::kScanEsc) return;
  kit::selectLargeFont(p);
  checkMemory(p);
  p.mainMenuBacking = kit::allocImage(p, kit::kScreenRows, kit::kScreenCols);
  p.parametersBacking = kit::allocImage(p, kit::kScreenRows, kit::kScreenCols);
  mainLoop(p);
}

platform::ProgramEntry setvornaProgram() {
  return {"SETVORNA", kImageParagraphs, [](const platform::Launch& launch) {
            platform::runOrdinaryProgram<SetupProgram>(launch, [&launch](SetupProgram& p) {
              p.programDirectory = loadDirectory(std::string(launch.path));
              setvornaMain(p);
            });
          }};
}

}  // namespace setup
