/*
 * Reads the emulated machine's memory and DAC, without changing them, into three forms: a
 * fixed-layout binary dump, UTF-8 text and an RGB picture. The dump copies raw bytes whatever the
 * video mode, while the text path first asks the BIOS data area where the page lies and how wide
 * it is.
 */
#include "host/capture.h"

#include <cstring>

#include "host/cp866.h"
#include "host/render/display.h"

namespace host {
namespace {
constexpr char kDumpMagic[8] = {'V', 'P', 'C', 'D', 'U', 'M', 'P', '1'};
constexpr uint8_t kMonoMode = 0x07;
constexpr int kRows = 25;

bool isTextMode(uint8_t mode) {
  return mode <= 3 || mode == kMonoMode;
}

// Cells that show nothing: NUL, blank, and the no-break space FFh.
bool isBlankCell(uint8_t c) {
  return c == 0x00 || c == 0x20 || c == 0xFF;
}
}  // namespace

std::vector<uint8_t> dumpVideoState(const machine::Machine& m) {
  namespace bda = machine::bda;
  const machine::Memory& mem = m.memory();
  const uint8_t page = mem.read8(bda::kActivePage);
  const uint16_t cursor = mem.read16(bda::cursorPosition(page));
  std::vector<uint8_t> out;
  // Reserving does not enforce the size: the pieces appended below must add up to kDumpSize,
  // 68,780 bytes.
  out.reserve(kDumpSize);
  out.insert(out.end(), kDumpMagic, kDumpMagic + sizeof kDumpMagic);
  out.push_back(mem.read8(bda::kVideoMode));
  out.push_back(page);
  // The cursor word holds the row in its high byte: 050Ah is written as 5, then 10.
  out.push_back(uint8_t(cursor >> 8));
  out.push_back(uint8_t(cursor));
  const uint8_t* screen = mem.at(machine::addr::kScreen);
  out.insert(out.end(), screen, screen + 64000);
  const machine::Vga::Dac& dac = m.vga().dac();
  out.insert(out.end(), dac.begin(), dac.end());
  const uint8_t* text = mem.at(machine::FarPtr{machine::addr::kColourTextSegment, 0});
  out.insert(out.end(), text, text + 4000);
  return out;
}

std::string textPage(const machine::Machine& m) {
  namespace bda = machine::bda;
  const machine::Memory& mem = m.memory();
  const uint8_t mode = mem.read8(bda::kVideoMode);
  machine::FarPtr page{machine::addr::kColourTextSegment, 0};
  int columns = 80;
  if (isTextMode(mode)) {
    if (mode == kMonoMode) page.segment = machine::addr::kMonoTextSegment;
    page.offset = mem.read16(bda::kPageStart);
    columns = mem.read8(bda::kScreenColumns) == 40 ? 40 : 80;
  }
  std::string out;
  for (int row = 0; row < kRows; ++row) {
    // A cell is a character byte and an attribute byte, so at 80 columns row 2 starts 320 bytes
    // into the page.
    const machine::FarPtr line = page.plus(uint16_t(row * columns * 2));
    // Counts down from the right edge; a blank row reaches 0 and yields just the line feed.
    int used = columns;
    while (used > 0 && isBlankCell(mem.read8(line.plus(uint16_t((used - 1) * 2))))) --used;
    for (int col = 0; col < used; ++col) {
      appendUtf8(out, cp866ToUnicode(mem.read8(line.plus(uint16_t(col * 2)))));
    }
    out.push_back('\n');
  }
  return out;
}

RgbImage displayPicture(const machine::Machine& m) {
  render::IndexedFrame frame;
  render::captureDisplay(m, frame);
  return {frame.width, frame.height, render::toRgb24(frame, render::rgbPalette(m.vga().dac()))};
}

}  // namespace host
