#pragma once
// The displayed text page and the cursor, read from video memory and the BIOS data area.
#include <array>
#include <cstdint>

#include "machine/memory.h"

namespace host::render {

constexpr uint8_t kGraphicsMode = 0x13;
constexpr uint8_t kMonoMode = 0x07;
constexpr int kTextRows = 25;
constexpr int kMaxTextColumns = 80;

// Scan lines of the 16-line character cell the cursor covers.
struct CursorLines {
  bool visible = false;
  uint8_t first = 0;
  uint8_t last = 0;
  friend bool operator==(CursorLines, CursorLines) = default;
};

struct TextPage {
  uint8_t mode = 3;
  uint8_t columns = 80;  // 80 or 40
  // Character and attribute of each cell, as in video memory (columns x 25 used).
  std::array<uint8_t, kMaxTextColumns * kTextRows * 2> cells{};
  uint8_t cursorRow = 0;
  uint8_t cursorColumn = 0;
  CursorLines cursor;

  uint8_t character(int row, int col) const { return cells[size_t(row * columns + col) * 2]; }
  uint8_t attribute(int row, int col) const { return cells[size_t(row * columns + col) * 2 + 1]; }
  bool cursorInside() const { return cursorRow < kTextRows && cursorColumn < columns; }
  friend bool operator==(const TextPage&, const TextPage&) = default;
};

bool isGraphicsMode(uint8_t mode);
TextPage readTextPage(const machine::Memory& memory);

// The cursor shape word of the BIOS data area (start line in the high byte, end line in the
// low byte, values meant for an 8-line cell) as the VGA BIOS programs it for 16-line cells.
CursorLines cursorLines(uint16_t shape);

}  // namespace host::render
