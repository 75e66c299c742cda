// The video BIOS: modes 3, 7 and 13h, cursor, teletype, write string, the DAC.
#include <algorithm>
#include <cstring>

#include "machine/bios/bios.h"
#include "machine/bios/parts.h"

namespace machine {

namespace {
constexpr uint8_t kGraphicsMode = 0x13;
constexpr uint8_t kMonoMode = 0x07;
constexpr uint8_t kRows = 25;
constexpr uint8_t kGraphicsColumns = 40;  // mode 13h: 320 pixels of 8-pixel characters

// Modes 0 to 3 and 7 count as text. Any mode that fails this test and is not 13h is refused by
// setVideoMode.
bool isTextMode(uint8_t mode) {
  return mode <= 3 || mode == kMonoMode;
}

uint8_t currentMode(const Memory& mem) {
  return mem.read8(bda::kVideoMode);
}
uint8_t columns(const Memory& mem) {
  return mem.read8(bda::kScreenColumns);
}

uint16_t textSegment(uint8_t mode) {
  return mode == kMonoMode ? addr::kMonoTextSegment : addr::kColourTextSegment;
}

// The cell (row, col) of a text page.
FarPtr textCell(const Memory& mem, uint8_t page, uint8_t row, uint8_t col) {
  // The offset is a byte count at two bytes per cell. In mode 3, page 1, row 2, column 5 gives
  // 4096 + (2 * 80 + 5) * 2 = 4426. The cast to 16 bits wraps large values, so the result always
  // stays an offset within the one text segment.
  const uint8_t mode = currentMode(mem);
  const uint16_t pageSize = mem.read16(bda::kPageSize);
  const uint16_t offset = uint16_t(page * pageSize + (row * columns(mem) + col) * 2);
  return {textSegment(mode), offset};
}

// Cells off the 40 x 25 screen are not drawn: the cursor may be set anywhere, but no
// register value may reach past the frame buffer.
void drawGlyph(Memory& mem, uint8_t row, uint8_t col, uint8_t character, uint8_t colour) {
  if (row >= kRows || col >= kGraphicsColumns) return;
  // Each glyph takes eight bytes, one per pixel row, with bit 7 as the leftmost pixel.
  const uint8_t* glyph = romFont8x8() + character * 8;
  uint8_t* screen = mem.at(addr::kScreen);
  for (int y = 0; y < 8; ++y) {
    uint8_t* line = screen + (row * 8 + y) * 320 + col * 8;
    // Clear bits are written as 0 rather than skipped, so a new character fully replaces the one
    // beneath it.
    for (int x = 0; x < 8; ++x) line[x] = (glyph[y] & (0x80 >> x)) ? colour : 0;
  }
}

// In graphics mode the attribute serves as the pixel colour, and both page and withAttribute are
// ignored. In text mode, a false withAttribute leaves the cell's existing colours alone.
void putCharacter(Memory& mem, uint8_t page, uint8_t row, uint8_t col, uint8_t character,
                  uint8_t attribute, bool withAttribute) {
  if (currentMode(mem) == kGraphicsMode) {
    drawGlyph(mem, row, col, character, attribute);
    return;
  }
  const FarPtr cell = textCell(mem, page, row, col);
  mem.write8(cell, character);
  if (withAttribute) mem.write8(cell.plus(1), attribute);
}

// Scroll the window (top, left)..(bottom, right) up by `lines` (0 clears it).
void scrollUp(Memory& mem, uint8_t page, uint8_t lines, uint8_t attribute, uint8_t top,
              uint8_t left, uint8_t bottom, uint8_t right) {
  const uint8_t cols = columns(mem);
  // The window is clamped to the screen before the emptiness test, so a caller may pass 255 for
  // the bottom or right edge. A window that starts off the screen ends up inverted and nothing is
  // drawn.
  bottom = std::min<uint8_t>(bottom, kRows - 1);
  right = std::min<uint8_t>(right, uint8_t(cols - 1));
  if (top > bottom || left > right) return;
  const uint8_t height = uint8_t(bottom - top + 1);
  // With lines equal to the height, no row has a source inside the window, so the loops below only
  // fill. A full screen of 25 rows scrolled by 30 is therefore cleared.
  if (lines == 0 || lines > height) lines = height;
  if (currentMode(mem) == kGraphicsMode) {
    uint8_t* screen = mem.at(addr::kScreen);
    const int width = (right - left + 1) * 8;
    // Rows go from top to bottom because each one is copied from a row further down, which must
    // still hold its old contents. With lines = 1 on a full screen, row 0 takes row 1, and row 24
    // has no source and is filled.
    for (int r = top; r <= bottom; ++r) {
      for (int y = 0; y < 8; ++y) {
        uint8_t* to = screen + (r * 8 + y) * 320 + left * 8;
        if (r + lines <= bottom) {
          std::memmove(to, screen + ((r + lines) * 8 + y) * 320 + left * 8, size_t(width));
        } else {
          // Here the attribute is a pixel colour filling the whole strip, not a character and
          // colour pair as in the text branch.
          std::memset(to, attribute, size_t(width));
        }
      }
    }
    return;
  }
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      const FarPtr to = textCell(mem, page, uint8_t(r), uint8_t(c));
      if (r + lines <= bottom) {
        mem.write16(to, mem.read16(textCell(mem, page, uint8_t(r + lines), uint8_t(c))));
      } else {
        // The character sits in the low byte and the attribute in the high byte, so attribute 0x07
        // gives the blank 0x0720.
        mem.write16(to, uint16_t((attribute << 8) | ' '));
      }
    }
  }
}

void scrollDown(Memory& mem, uint8_t page, uint8_t lines, uint8_t attribute, uint8_t top,
                uint8_t left, uint8_t bottom, uint8_t right) {
  if (currentMode(mem) == kGraphicsMode) {
    scrollUp(mem, page, 0, attribute, top, left, bottom, right);  // rare: clear instead
    return;
  }
  const uint8_t cols = columns(mem);
  bottom = std::min<uint8_t>(bottom, kRows - 1);
  right = std::min<uint8_t>(right, uint8_t(cols - 1));
  if (top > bottom || left > right) return;
  const uint8_t height = uint8_t(bottom - top + 1);
  if (lines == 0 || lines > height) lines = height;
  // Rows go from bottom to top, the reverse of scrollUp, so that each source row above is read
  // before it is overwritten. The counter must be a signed int: with top = 0 the loop ends at -1,
  // which an unsigned byte could never reach.
  for (int r = bottom; r >= top; --r) {
    for (int c = left; c <= right; ++c) {
      const FarPtr to = textCell(mem, page, uint8_t(r), uint8_t(c));
      if (r - lines >= top) {
        mem.write16(to, mem.read16(textCell(mem, page, uint8_t(r - lines), uint8_t(c))));
      } else {
        mem.write16(to, uint16_t((attribute << 8) | ' '));
      }
    }
  }
}

// The row goes in the high byte and the column in the low byte, so row 12, column 34 is stored as
// 0x0C22. No range is enforced here, so code that reads the position back must cope with cells off
// the screen.
void setCursor(Memory& mem, uint8_t page, uint8_t row, uint8_t col) {
  mem.write16(bda::cursorPosition(page), uint16_t((row << 8) | col));
}

void writeString(bios::Board& m) {
  Regs& r = m.regs();
  Memory& mem = m.memory();
  const uint8_t page = r.bh();
  const bool attributesInString = r.al() & 0x02;
  const bool moveCursor = r.al() & 0x01;
  // The stored cursor doubles as the loop's working position, which is how teletype and the code
  // below stay in step. The old value is kept so that it can be put back when AL bit 0 is clear.
  const uint16_t saved = mem.read16(bda::cursorPosition(page));
  setCursor(mem, page, r.dh(), r.dl());
  FarPtr text{r.es, r.bp};
  for (uint16_t i = 0; i < r.cx; ++i) {
    const uint8_t character = mem.read8(text);
    text = text.plus(1);
    uint8_t attribute = r.bl();
    if (attributesInString) {
      // With AL bit 1 set, the string holds character and attribute pairs and CX counts pairs, not
      // bytes. The attribute is consumed before the control code test, so control characters need
      // one too.
      attribute = mem.read8(text);
      text = text.plus(1);
    }
    // Bell, backspace, line feed and carriage return act on the cursor instead of being drawn, so
    // teletype handles them and stores the new position itself.
    if (character == 0x07 || character == 0x08 || character == 0x0A || character == 0x0D) {
      teletype(m, character, page, attribute);
      continue;
    }
    const uint16_t pos = mem.read16(bda::cursorPosition(page));
    putCharacter(mem, page, uint8_t(pos >> 8), uint8_t(pos), character, attribute, true);
    // Advance as teletype does, but keep the attribute just written.
    uint8_t row = uint8_t(pos >> 8), col = uint8_t(pos + 1);
    if (col >= columns(mem)) {
      col = 0;
      if (++row >= kRows) {
        // The fill is 0 in graphics mode because scrollUp would paint 0x07 there as a solid pixel
        // colour.
        scrollUp(mem, page, 1, currentMode(mem) == kGraphicsMode ? 0 : 0x07, 0, 0, kRows - 1,
                 uint8_t(columns(mem) - 1));
        row = kRows - 1;
      }
    }
    setCursor(mem, page, row, col);
  }
  // Only the cursor is restored; the text written and any scrolling it caused remain.
  if (!moveCursor) mem.write16(bda::cursorPosition(page), saved);
}

void dacServices(bios::Board& m) {
  Regs& r = m.regs();
  Memory& mem = m.memory();
  Vga& vga = m.vga();
  switch (r.al()) {
    case 0x10:  // set one DAC register
      vga.setDacEntry(r.bl(), r.dh(), r.ch(), r.cl());
      break;
    case 0x12: {  // set a block of DAC registers from ES:DX
      FarPtr table{r.es, r.dx};
      for (uint16_t i = 0; i < r.cx; ++i) {
        // The entry number wraps at 256: with BX = 250 and CX = 10, the last four colours go to
        // entries 0 to 3. Each entry takes three bytes from the table, in red, green, blue order.
        vga.setDacEntry(uint8_t(r.bx + i), mem.read8(table), mem.read8(table.plus(1)),
                        mem.read8(table.plus(2)));
        table = table.plus(3);
      }
      break;
    }
    case 0x15: {  // read one DAC register
      // The DAC is a flat array of three bytes per entry, so register 5 is read from indexes 15,
      // 16 and 17.
      const auto& dac = vga.dac();
      r.setDh(dac[r.bl() * 3]);
      r.setCh(dac[r.bl() * 3 + 1]);
      r.setCl(dac[r.bl() * 3 + 2]);
      break;
    }
    default:
      break;
  }
}

// AH selects the function. An unknown one returns with the registers untouched and no error
// reported.
void videoServices(bios::Board& m) {
  Regs& r = m.regs();
  Memory& mem = m.memory();
  switch (r.ah()) {
    case 0x00:
      setVideoMode(m, r.al());
      break;
    case 0x01:
      mem.write16(bda::kCursorShape, r.cx);
      break;
    case 0x02:
      setCursor(mem, r.bh(), r.dh(), r.dl());
      break;
    case 0x03:
      r.dx = mem.read16(bda::cursorPosition(r.bh()));
      r.cx = mem.read16(bda::kCursorShape);
      break;
    case 0x05:
      // Graphics mode has a page size of 0 and no pages to switch, so the request is ignored
      // there. In mode 3, page 2 starts at 2 * 0x1000 = 0x2000.
      if (isTextMode(currentMode(mem)) && r.al() < 8) {
        mem.write8(bda::kActivePage, r.al());
        mem.write16(bda::kPageStart, uint16_t(r.al() * mem.read16(bda::kPageSize)));
      }
      break;
    case 0x06:
      // Both scroll functions work on the active page, since BH carries the fill attribute here
      // rather than a page number.
      scrollUp(mem, mem.read8(bda::kActivePage), r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl());
      break;
    case 0x07:
      scrollDown(mem, mem.read8(bda::kActivePage), r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl());
      break;
    case 0x08: {
      const uint16_t pos = mem.read16(bda::cursorPosition(r.bh()));
      if (isTextMode(currentMode(mem))) {
        // One word read returns both halves of the cell: the character in AL and the attribute in
        // AH.
        r.ax = mem.read16(textCell(mem, r.bh(), uint8_t(pos >> 8), uint8_t(pos)));
      } else {
        r.ax = 0;
      }
      break;
    }
    case 0x09:
    case 0x0A: {
      const uint16_t pos = mem.read16(bda::cursorPosition(r.bh()));
      uint8_t row = uint8_t(pos >> 8), col = uint8_t(pos);
      // The character is repeated CX times, wrapping at the right edge but stopping after the last
      // row instead of scrolling. The row and column are local copies, so the stored cursor does
      // not move.
      for (uint16_t i = 0; i < r.cx && row < kRows; ++i) {
        // Function 09h also sets the attribute, while 0Ah leaves the text cell's own.
        putCharacter(mem, r.bh(), row, col, r.al(), r.bl(), r.ah() == 0x09);
        if (++col >= columns(mem)) {
          col = 0;
          ++row;
        }
      }
      break;
    }
    case 0x0E:
      teletype(m, r.al(), mem.read8(bda::kActivePage), r.bl());
      break;
    case 0x0F:
      r.setAl(currentMode(mem));
      r.setAh(columns(mem));
      r.setBh(mem.read8(bda::kActivePage));
      break;
    case 0x10:
      dacServices(m);
      break;
    case 0x13:
      writeString(m);
      break;
    default:
      break;
  }
}
}  // namespace

void teletype(bios::Board& m, uint8_t character, uint8_t page, uint8_t colour) {
  Memory& mem = m.memory();
  const uint16_t pos = mem.read16(bda::cursorPosition(page));
  uint8_t row = uint8_t(pos >> 8), col = uint8_t(pos);
  const uint8_t cols = columns(mem);
  const bool graphics = currentMode(mem) == kGraphicsMode;
  switch (character) {
    case 0x07:
      // Returning here skips the scroll check and the cursor write, so a bell changes nothing at
      // all.
      return;  // the bell makes no sound
    case 0x08:
      // Backspace only moves the cursor: it erases nothing and stops at column 0 without going up
      // a row.
      if (col > 0) --col;
      break;
    case 0x0A:
      ++row;
      break;
    case 0x0D:
      col = 0;
      break;
    default:
      // Text cells keep their attribute, so the colour argument shows only in graphics mode.
      putCharacter(mem, page, row, col, character, colour, false);
      if (++col >= cols) {
        col = 0;
        ++row;
      }
      break;
  }
  if (row >= kRows) {
    // The new line takes the attribute of the cell the cursor is on, as the BIOS does.
    uint8_t attribute = 0;
    if (!graphics) {
      // This must be read before scrollUp replaces the bottom row. The column is clamped because
      // the cursor may have been set beyond the right edge.
      attribute =
          mem.read8(textCell(mem, page, kRows - 1, std::min<uint8_t>(col, cols - 1)).plus(1));
    }
    scrollUp(mem, page, 1, attribute, 0, 0, kRows - 1, uint8_t(cols - 1));
    row = kRows - 1;
  }
  setCursor(mem, page, row, col);
}

void setVideoMode(bios::Board& m, uint8_t modeByte) {
  Memory& mem = m.memory();
  const uint8_t mode = modeByte & 0x7F;
  const bool keepMemory = modeByte & 0x80;
  // This comes before any write, so a refused mode leaves the screen and the BIOS data as they
  // were.
  if (!isTextMode(mode) && mode != kGraphicsMode) return;  // modes this VGA does not offer
  mem.write8(bda::kVideoMode, mode);
  mem.write8(bda::kActivePage, 0);
  mem.write16(bda::kPageStart, 0);
  mem.write8(bda::kScreenRowsMinusOne, kRows - 1);
  for (uint8_t page = 0; page < 8; ++page) setCursor(mem, page, 0, 0);
  if (mode == kGraphicsMode) {
    mem.write8(bda::kScreenColumns, kGraphicsColumns);
    mem.write16(bda::kPageSize, 0);
    mem.write16(bda::kCursorShape, 0);
    if (!keepMemory) std::memset(mem.at(addr::kScreen), 0, 65536);
    loadGraphicsPalette(m);
    return;
  }
  const uint8_t cols = mode < 2 ? 40 : 80;
  mem.write8(bda::kScreenColumns, cols);
  // A page is the screen's byte size rounded up to a power of two: 40 * 25 * 2 = 2000 becomes
  // 2048, and 80 * 25 * 2 = 4000 becomes 4096.
  mem.write16(bda::kPageSize, cols == 40 ? 0x0800 : 0x1000);
  mem.write16(bda::kCursorShape, mode == kMonoMode ? 0x0B0C : 0x0607);
  mem.write16(bda::kCrtcPort, mode == kMonoMode ? 0x3B4 : 0x3D4);
  if (!keepMemory) {
    const FarPtr base{textSegment(mode), 0};
    // The colour modes clear 32768 bytes, enough for eight 80-column pages, while mono clears a
    // single 4096-byte page.
    const uint32_t words = mode == kMonoMode ? 2048 : 16384;
    for (uint32_t i = 0; i < words; ++i) mem.write16(base.plus(uint16_t(i * 2)), 0x0720);
  }
  loadTextPalette(m);
}

void loadTextPalette(bios::Board& m) {
  // The 64 EGA colours (rgbRGB bits) that the attribute controller's 16 registers pick from.
  Vga::Dac dac{};
  // Bits 0 to 2 add 42 to blue, green and red, and bits 3 to 5 add 21 to the same channels. Index
  // 0x14 sets bits 2 and 4, giving red 42, green 21, blue 0, which is brown. Entries from 64 up
  // stay black.
  for (int i = 0; i < 64; ++i) {
    dac[i * 3] = uint8_t(((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21);
    dac[i * 3 + 1] = uint8_t(((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21);
    dac[i * 3 + 2] = uint8_t((i & 1) * 42 + ((i >> 3) & 1) * 21);
  }
  m.vga().loadDac(dac);
}

void loadGraphicsPalette(bios::Board& m) {
  Vga::Dac dac{};
  auto set = [&](int i, int r, int g, int b) {
    dac[i * 3] = uint8_t(r);
    dac[i * 3 + 1] = uint8_t(g);
    dac[i * 3 + 2] = uint8_t(b);
  };
  // 0..15: the sixteen text colours.
  static const uint8_t cga[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                     {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                     {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                     {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) set(i, cga[i][0], cga[i][1], cga[i][2]);
  // 16..31: a grey scale.
  static const uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) set(16 + i, grey[i], grey[i], grey[i]);
  // 32..247: nine groups of 24 hues (three brightnesses, three saturations each).
  static const uint8_t levels[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  // Six edges of four steps make 24 colours a group, so nine groups end at 32 + 216 = 248. The
  // order of the calls below fixes the palette numbers.
  int index = 32;
  for (const auto& l : levels) {
    const uint8_t lo = l[0], hi = l[4];
    // Around the colour wheel: blue, magenta, red, yellow, green, cyan, back to blue.
    for (int k = 0; k < 4; ++k) set(index++, l[k], lo, hi);  // blue -> magenta
    for (int k = 4; k > 0; --k) set(index++, hi, lo, l[k]);  // magenta -> red
    for (int k = 0; k < 4; ++k) set(index++, hi, l[k], lo);  // red -> yellow
    for (int k = 4; k > 0; --k) set(index++, l[k], hi, lo);  // yellow -> green
    for (int k = 0; k < 4; ++k) set(index++, lo, hi, l[k]);  // green -> cyan
    for (int k = 4; k > 0; --k) set(index++, lo, l[k], hi);  // cyan -> blue
  }
  // 248..255 stay black.
  m.vga().loadDac(dac);
}

void installBiosVideo(bios::Board& m) {
  m.setVector(0x10, m.placeCode(bios::kVideoHandler, videoServices));
}

}  // namespace machine
