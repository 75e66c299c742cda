#pragma once
// Menus: items registered on the Screen, then chosen with the arrow keys.
#include <cstdint>

#include "kit/program.h"

namespace kit {

// Shown when a menu is run without items; the program then ends.
constexpr const char* kNoMenuNotice = "No menu items defined.";

// A 21st item is ignored.
void addMenuItem(Program& p, const char* text, int16_t row, int16_t col);
void addMenuItemCentred(Program& p, const char* text, int16_t row, int16_t centreCol);
// The chosen index; lastScanCode then holds Enter, Space or Esc. The list is emptied.
int16_t runMenu(Program& p, int16_t start, const uint8_t* normalSlots,
                const uint8_t* highlightSlots, int16_t rowStep, int16_t colStep);

}  // namespace kit
