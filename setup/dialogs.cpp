#include "setup/dialogs.h"

#include <string>

#include "figures/animation.h"
#include "kit/lines.h"
#include "kit/menu.h"
#include "kit/panels.h"
#include "kit/text.h"
#include "platform/services.h"
#include "setup/go_bat.h"
#include "setup/slots.h"
#include "setup/start_line.h"

namespace setup {
namespace {

using kit::kScreen;

constexpr int16_t kStatusRow = 87, kStatusCentre = 98, kStatusDigitCol = 106;
constexpr const char* kMinuteItems[9] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr int16_t kMinuteCols[9] = {49, 67, 89, 112, 136, 159, 181, 203, 225};
constexpr int16_t kDefaultMinutesIndex = 1;  // "2", where the list starts while the saver is off

// The delay is a character, not a number: '1' to '9' mean on, and any other value, such as the
// blank stored for OFF, means off.
bool isMinutes(uint8_t delay) {
  return delay >= '1' && delay <= '9';
}

void title(SetupProgram& p, const char* text, int16_t row, int16_t centreCol) {
  kit::drawStringCentred(p, text, kScreen, row, centreCol, kMenuSlots);
}

// The items must have been added before this call; start is the index of the item highlighted
// first.
int16_t choose(SetupProgram& p, int16_t start) {
  return kit::runMenu(p, start, kMenuSlots, kHighlightSlots, 1, 1);
}

// A Yes/No question: true only for "Yes" confirmed with Enter or Space.
bool confirmed(SetupProgram& p, int16_t row, int16_t yesCol, int16_t noCol) {
  kit::addMenuItem(p, "Yes", row, yesCol);
  kit::addMenuItem(p, "No", row, noCol);
  const int16_t answer = choose(p, 0);
  // The index alone is not enough, because Esc also returns the highlighted item and "Yes" is
  // highlighted from the start.
  return answer == 0 && p.lastScanCode != platform::kScanEsc;
}

// The directory SETVORNA.EXE was loaded from, with its closing backslash ("C:\VORNA\",
// "C:\"), when VORNA.EXE is there too; "" otherwise.
std::string directoryWithSaver(SetupProgram& p) {
  std::string directory = p.programDirectory;
  if (directory.size() < 3 || directory[1] != ':') return {};
  if (directory.size() > 3) directory.push_back('\\');
  if (platform::findFirst(p, (directory + "VORNA.EXE").c_str()) != 0) return {};
  return directory;
}

}  // namespace

void drawStatusLine(SetupProgram& p, platform::FarPtr target) {
  const uint8_t delay = p.parameters[kDelay];
  if (isMinutes(delay)) {
    kit::drawStringCentred(p, "(delay-   min)", target, kStatusRow, kStatusCentre, kMenuSlots);
    const char digit[2] = {char(delay), 0};
    kit::drawString(p, digit, target, kStatusRow, kStatusDigitCol, kMenuSlots);
  } else {
    kit::drawStringCentred(p, "( off )", target, kStatusRow, kStatusCentre, kMenuSlots);
  }
}

void preview(SetupProgram& p) {
  p.mainMenuSaved = false;  // the animation draws over the menu
  kit::openPanel(p, 34, 220, 80, 50);
  kit::drawStringCentred(p, "JUST A MOMENT", kScreen, 90, 160, kHighlightSlots);
  figures::Settings settings;
  // The preview is handed the parameters as they stand in memory, so choices not yet saved to
  // GO.BAT are in them.
  figures::runAnimation(p, settings, 0, figures::PreviewVariant{p.parameters.data()});
}

void screenSaverDialog(SetupProgram& p) {
  const uint8_t delay = p.parameters[kDelay];
  kit::openPanel(p, 46, 149, 68, 66);
  title(p, "Screen Saver", 74, 141);
  kit::addMenuItem(p, "ON", 94, 93);
  kit::addMenuItem(p, "OFF", 94, 146);
  const int16_t onOff = choose(p, isMinutes(delay) ? 0 : 1);
  // Leaving here keeps both the delay and the status line as they were.
  if (p.lastScanCode == platform::kScanEsc) return;
  if (onOff == 1) {
    p.parameters[kDelay] = ' ';
  } else {
    kit::openPanel(p, 52, 277, 110, 37);
    title(p, "Screen blank delay:", 118, 176);
    kit::drawString(p, "(min.)", kScreen, 138, 246, kMenuSlots);
    for (int i = 0; i < 9; ++i) kit::addMenuItem(p, kMinuteItems[i], 138, kMinuteCols[i]);
    // The index is the digit less '1': a delay of '5' starts the list at index 4, and choosing
    // index 4 stores '5' again.
    const int16_t minutes =
        choose(p, isMinutes(delay) ? int16_t(delay - '1') : kDefaultMinutesIndex);
    // Esc in this second list keeps the old delay, so a saver that was off stays off even though
    // ON was chosen.
    if (p.lastScanCode != platform::kScanEsc) p.parameters[kDelay] = uint8_t('1' + minutes);
  }
  // The status is redrawn in the menu's backing image, not on the screen. The old text is wiped
  // first, since "( off )" is too short to cover a delay text; the strip spans columns 23 to 172,
  // around the centre at 98.
  kit::fillRect(p, kit::kPanelColour, 20, 150, p.mainMenuBacking, kStatusRow, 23);
  drawStatusLine(p, p.mainMenuBacking);
}

void saveDialogs(SetupProgram& p) {
  writeGoBat(p);  // before any question
  kit::openPanel(p, 52, 138, 59, 74);
  title(p, "Saved in", 66, 143);
  title(p, "GO.BAT", 86, 143);
  kit::openPanel(p, 74, 153, 101, 105);
  title(p, "Insert into", 110, 182);
  title(p, "AUTOEXEC?", 130, 182);
  if (!confirmed(p, 150, 134, 201)) return;
  // The seven characters as just saved, ended by a 0 in place of the CR.
  p.goBatBuffer[kGoBatParametersAt + kParameterCount] = 0;
  const char* characters = reinterpret_cast<const char*>(&p.goBatBuffer[kGoBatParametersAt]);
  if (platform::findFirst(p, "VORNA.EXE") == 0) {
    insertStartLine(p, characters, StartLineForm::kSetup);
  } else if (const std::string saverDirectory = directoryWithSaver(p); !saverDirectory.empty()) {
    // Run from elsewhere (C:\VORNA\SETVORNA typed at C:\): the line names the saver where
    // it is, not the current directory, which holds none.
    const std::string line = saverDirectory + "VORNA " + characters;
    insertStartLine(p, line.c_str(), StartLineForm::kInstaller);
  } else {
    // A line naming a saver that is not there would replace the working one (the insertion
    // drops every line that names the saver): nothing is inserted, and the panel says why.
    kit::openPanel(p, 54, 215, 144, 75);
    kit::drawStringCentred(p, "No VORNA.EXE here:", kScreen, 151, 183, kHighlightSlots);
    kit::drawStringCentred(p, "nothing inserted.", kScreen, 171, 183, kHighlightSlots);
    platform::readKey(p);
    return;
  }
  // The insertion reports nothing, so the question comes whatever it did.
  kit::openPanel(p, 54, 215, 144, 75);
  title(p, "Inserted. Reboot?", 154, 183);
  if (confirmed(p, 174, 120, 204)) platform::reboot(p);
}

bool quitDialog(SetupProgram& p) {
  kit::openPanel(p, 52, 155, 105, 102);
  title(p, "Really quit?", 113, 180);
  // "Yes" comes first and so is highlighted at the start: Esc pressed at once means quit.
  kit::addMenuItem(p, "Yes", 133, 129);
  kit::addMenuItem(p, "No", 133, 197);
  // Esc takes the highlighted answer, as Enter does.
  return choose(p, 0) == 0;
}

}  // namespace setup
