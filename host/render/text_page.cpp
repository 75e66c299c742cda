#include "host/render/text_page.h"

#include <cstring>

namespace host::render {
namespace {
constexpr uint8_t kCellLastLine = 15;
}

bool isGraphicsMode(uint8_t mode) {
  return mode == kGraphicsMode;
}

TextPage readTextPage(const machine::Memory& memory) {
  TextPage page;
  page.mode = memory.read8(machine::bda::kVideoMode);
  page.columns = memory.read8(machine::bda::kScreenColumns) == 40 ? 40 : 80;
  const uint16_t segment =
      page.mode == kMonoMode ? machine::addr::kMonoTextSegment : machine::addr::kColourTextSegment;
  const uint16_t start = memory.read16(machine::bda::kPageStart);
  const size_t bytes = size_t{page.columns} * kTextRows * 2;
  if (size_t{start} + bytes <= 0x10000) {
    std::memcpy(page.cells.data(), memory.at(machine::FarPtr{segment, start}), bytes);
  } else {
    for (size_t i = 0; i < bytes; ++i) {  // the page wraps within its segment
      page.cells[i] = memory.read8({segment, uint16_t(start + i)});
    }
  }
  const uint8_t active = memory.read8(machine::bda::kActivePage);
  const uint16_t position = memory.read16(machine::bda::cursorPosition(active));
  page.cursorRow = uint8_t(position >> 8);
  page.cursorColumn = uint8_t(position);
  page.cursor = cursorLines(memory.read16(machine::bda::kCursorShape));
  return page;
}

// The VGA BIOS's cursor emulation: a shape given in the CGA's 8-line terms is moved to the
// same place in the 16-line cell (06h-07h, the underline, becomes 0Dh-0Eh; 00h-07h the block).
CursorLines cursorLines(uint16_t shape) {
  const uint8_t startByte = uint8_t(shape >> 8);
  const uint8_t endByte = uint8_t(shape);
  if ((startByte & 0x60) == 0x20) return {};  // bit 5 alone: cursor off
  uint8_t first = startByte;
  uint8_t last = endByte;
  if (((first | last) & 0xE0) == 0) {
    if (last < first) {
      if (last != 0) {
        first = last;
        last = kCellLastLine;
      }
    } else if (last > 3) {
      if (first + 2 < last) {
        if (first > 2) first = (kCellLastLine + 1) / 2;
        last = kCellLastLine;
      } else {
        // A thin cursor stays thin, one line above the bottom of the cell.
        first = uint8_t(first - last + kCellLastLine - 1);
        last = kCellLastLine - 1;
      }
    }
  }
  first &= 0x1F;
  last &= 0x1F;
  // The CRTC shows nothing when the start line is below the end line or outside the cell.
  if (first > last || first > kCellLastLine) return {};
  if (last > kCellLastLine) last = kCellLastLine;
  return {true, first, last};
}

}  // namespace host::render
