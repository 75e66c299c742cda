#include "setup/parameters_menu.h"

#include <array>

#include "kit/image.h"
#include "kit/menu.h"
#include "kit/panels.h"
#include "kit/text.h"
#include "platform/services.h"
#include "setup/slots.h"

namespace setup {
namespace {

using kit::kScreen;

constexpr int16_t kItemCol = 70;
constexpr int16_t kValueCentre = 275;
constexpr int16_t kListCentre = 248;
constexpr int16_t kListRowStep = 20;

// Selections, counted as if "Background-" were always an item.
constexpr int16_t kLoadDefaults = 0, kFirstList = 1, kBackgroundItem = 3, kSpeedItem = 6, kExit = 7;

// One list entry, the character it stores and how that character is shown in the menu.
struct Choice {
  const char* entry;
  uint8_t character;
  const char* value;
};

// A row changed through a three-entry list. One entry stores a space; its value stands for
// every character the other two do not store and is drawn left at otherCol, not centred.
struct ListRow {
  const char* item;
  int16_t row;
  Position position;
  int16_t panelRow;
  std::array<Choice, 3> choices;
  int16_t otherCol;
};

constexpr std::array<ListRow, 5> kListRows{{
    {"Vorna number-",
     41,
     kNumber,
     16,
     {{{"One", '1', "one"}, {"Two", '2', "two"}, {"Random", ' ', "random"}}},
     224},
    {"Clear screen-",
     61,
     kClearScreen,
     36,
     {{{"Yes", '1', "on"}, {"No", '0', "off"}, {"Random", ' ', "random"}}},
     224},
    {"Background-",
     81,
     kBackground,
     56,
     {{{"Black", '0', "black"}, {"Color", '1', "color"}, {"Random", ' ', "random"}}},
     224},
    {"Diameters-",
     101,
     kDiameters,
     76,
     {{{"Small", '0', "small"}, {"Large", '1', "large"}, {"Random", ' ', "random"}}},
     224},
    {"Size range-",
     121,
     kSizeRange,
     96,
     {{{"Small", '0', "small"}, {"Middle", ' ', "middle"}, {"Large", '1', "large"}}},
     237},
}};
constexpr size_t kBackgroundRow = 2;

constexpr int16_t kSpeedRow = 141, kSpeedValueCol = 146;
constexpr int16_t kSpeedListCentre = 206, kSpeedFirstEntryRow = 12, kSpeedEntryStep = 18;
constexpr const char* kSpeedEntries[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// The entry the list starts on: the one storing the character, else the one storing a space.
int16_t listIndexOf(const ListRow& row, uint8_t c) {
  int16_t blank = 0;
  for (int16_t i = 0; i < 3; ++i) {
    const uint8_t stored = row.choices[size_t(i)].character;
    if (stored == ' ') {
      blank = i;
    } else if (stored == c) {
      return i;
    }
  }
  return blank;
}

void drawValue(SetupProgram& p, const ListRow& row) {
  const uint8_t c = p.parameters[row.position];
  const Choice& shown = row.choices[size_t(listIndexOf(row, c))];
  if (shown.character == ' ') {
    kit::drawString(p, shown.value, kScreen, row.row, row.otherCol, kMenuSlots);
  } else {
    kit::drawStringCentred(p, shown.value, kScreen, row.row, kValueCentre, kMenuSlots);
  }
}

void drawValues(SetupProgram& p, bool noBackground) {
  for (size_t i = 0; i < kListRows.size(); ++i) {
    const ListRow& row = kListRows[i];
    if (i == kBackgroundRow && noBackground) {
      kit::drawString(p, row.item, kScreen, row.row, kItemCol, kMenuSlots);
      kit::drawStringCentred(p, "out", kScreen, row.row, kValueCentre, kMenuSlots);
    } else {
      drawValue(p, row);
    }
  }
  const char speed[2] = {char(p.parameters[kSpeed]), 0};
  kit::drawString(p, speed, kScreen, kSpeedRow, kSpeedValueCol, kMenuSlots);
}

void registerItems(SetupProgram& p, bool noBackground) {
  kit::addMenuItem(p, "Load defaults", 21, 108);
  for (size_t i = 0; i < kListRows.size(); ++i) {
    if (i == kBackgroundRow && noBackground) continue;
    kit::addMenuItem(p, kListRows[i].item, kListRows[i].row, kItemCol);
  }
  kit::addMenuItem(p, "Speed-", kSpeedRow, kItemCol);
  kit::addMenuItem(p, "EXIT", kSpeedRow, 249);
}

int16_t choose(SetupProgram& p, int16_t start) {
  return kit::runMenu(p, start, kMenuSlots, kHighlightSlots, 1, 1);
}

// Esc takes the highlighted entry as Enter does; the list starts on the current value.
void runList(SetupProgram& p, const ListRow& row) {
  kit::openPanel(p, 66, 100, row.panelRow, 198);
  for (size_t i = 0; i < row.choices.size(); ++i) {
    kit::addMenuItemCentred(p, row.choices[i].entry,
                            int16_t(row.panelRow + 5 + kListRowStep * int16_t(i)), kListCentre);
  }
  const int16_t chosen = choose(p, listIndexOf(row, p.parameters[row.position]));
  p.parameters[row.position] = row.choices[size_t(chosen)].character;
}

void runSpeedList(SetupProgram& p) {
  kit::openPanel(p, 192, 38, 4, 187);
  for (int16_t i = 0; i < 10; ++i) {
    kit::addMenuItemCentred(p, kSpeedEntries[i], int16_t(kSpeedFirstEntryRow + kSpeedEntryStep * i),
                            kSpeedListCentre);
  }
  // Speed is a digit whenever the setup runs: GO.BAT's and the defaults' are made so.
  const int16_t chosen = choose(p, int16_t(p.parameters[kSpeed] - '0'));
  p.parameters[kSpeed] = uint8_t('0' + chosen);
}

void loadDefaults(SetupProgram& p) {
  p.parameters[kSpeed] = '6';
  for (const Position pos : {kSizeRange, kDiameters, kNumber, kBackground, kClearScreen}) {
    p.parameters[pos] = ' ';
  }
}

}  // namespace

void parametersMenu(SetupProgram& p) {
  kit::openPanel(p, 156, 254, 11, 60);
  kit::copyImage(p, kScreen, p.parametersBacking, 0, 0, kit::opaque);
  for (;;) {
    kit::copyImage(p, p.parametersBacking, kScreen, 0, 0, kit::opaque);
    // With the screen never cleared, the background is never seen: its row is no item then.
    const bool noBackground = p.parameters[kClearScreen] == '0';
    drawValues(p, noBackground);
    registerItems(p, noBackground);
    int16_t start = p.parametersSelection;
    if (noBackground && start >= kBackgroundItem) --start;
    int16_t selection = choose(p, start);
    if (noBackground && selection >= kBackgroundItem) ++selection;
    p.parametersSelection = selection;
    if (p.lastScanCode == platform::kScanEsc) break;
    if (selection == kLoadDefaults) {
      loadDefaults(p);
    } else if (selection < kSpeedItem) {
      runList(p, kListRows[size_t(selection - kFirstList)]);
    } else if (selection == kSpeedItem) {
      runSpeedList(p);
    } else {
      break;  // EXIT
    }
    p.lastScanCode = 0;  // an Esc inside a list does not close the menu
  }
  if (p.parametersSelection == kExit) p.parametersSelection = kLoadDefaults;
}

}  // namespace setup
