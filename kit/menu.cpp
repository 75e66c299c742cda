// The menu list and the selection loop.
#include "kit/menu.h"

#include "kit/arith.h"
#include "kit/image.h"
#include "kit/text.h"
#include "platform/services.h"

namespace kit {

namespace {

constexpr int kTypeAheadDropped = 8;

void drawItem(Program& p, int16_t index, const uint8_t* slots) {
  const MenuItem& item = p.menu.items[size_t(index)];
  drawText(p, item.text, item.length, kScreen, item.row, item.col, slots);
}

// Brings any selection back into the list. For a selection that moved by at most the item
// count this is the plain remainder of (sel + count) by count; a larger step would leave that
// remainder negative, so the remainder is taken once more.
int16_t wrapSelection(int16_t sel, int16_t count) {
  const int32_t r = (int32_t{sel} + count) % count;
  return int16_t(r < 0 ? r + count : r);
}

}  // namespace

void addMenuItem(Program& p, const char* text, int16_t row, int16_t col) {
  MenuList& menu = p.menu;
  if (menu.count >= kMenuCapacity) return;
  menu.items[size_t(menu.count)] = MenuItem{text, stringLength(text), row, col};
  ++menu.count;
}

void addMenuItemCentred(Program& p, const char* text, int16_t row, int16_t centreCol) {
  const int16_t col = int16_t(centreCol - textWidth(p, text, stringLength(text)) / 2);
  addMenuItem(p, text, row, col);
}

int16_t runMenu(Program& p, int16_t start, const uint8_t* normalSlots,
                const uint8_t* highlightSlots, int16_t rowStep, int16_t colStep) {
  const int16_t count = p.menu.count;
  if (count == 0) {
    if (p.currentFont == FarPtr{}) selectSmallFont(p);
    drawString(p, kNoMenuNotice, kScreen, 0, 0, normalSlots);
    platform::readKey(p);
    platform::exitProgram(p);
  }
  for (int16_t i = 0; i < count; ++i) drawItem(p, i, normalSlots);
  for (int i = 0; i < kTypeAheadDropped; ++i) platform::pollKey(p);
  p.lastScanCode = 0;
  int16_t sel = start;
  if (sel < 0) sel = int16_t(count - 1);
  if (sel >= count) sel = 0;
  while (p.lastScanCode != platform::kScanEnter && p.lastScanCode != platform::kScanSpace &&
         p.lastScanCode != platform::kScanEsc) {
    sel = wrapSelection(sel, count);
    drawItem(p, sel, highlightSlots);
    platform::readKey(p);
    drawItem(p, sel, normalSlots);
    switch (p.lastScanCode) {
      case platform::kScanLeft:
        sel = int16_t(sel - colStep);
        break;
      case platform::kScanRight:
        sel = int16_t(sel + colStep);
        break;
      case platform::kScanUp:
        sel = int16_t(sel - rowStep);
        break;
      case platform::kScanDown:
        sel = int16_t(sel + rowStep);
        break;
      default:
        break;
    }
  }
  drawItem(p, sel, highlightSlots);
  p.menu.count = 0;
  return sel;
}

}  // namespace kit
