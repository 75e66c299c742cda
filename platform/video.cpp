// Video modes, cursor and the BIOS text line.
#include <algorithm>

#include "platform/services.h"

namespace platform {

void setVideoMode(Process& p, uint8_t mode) {
  Regs r;
  // The 8-bit mode leaves AH at 0, which is the BIOS set-mode function: mode 13h gives AX = 0013h.
  r.ax = mode;
  p.pc.interrupt(0x10, r);
}

void setGraphicsMode(Process& p) {
  setVideoMode(p, 0x13);
}
void setTextMode(Process& p) {
  setVideoMode(p, 0x03);
}

VideoState getVideoMode(Process& p) {
  Regs r;
  r.setAh(0x0F);
  r = p.pc.interrupt(0x10, r);
  return {r.al(), r.bh()};
}

uint16_t getCursor(Process& p, uint8_t page) {
  Regs r;
  r.setAh(0x03);
  r.setBh(page);
  // DX comes back with the row in DH and the column in DL, so row 5, column 10 is 050Ah.
  return p.pc.interrupt(0x10, r).dx;
}

void setCursor(Process& p, uint8_t page, uint8_t row, uint8_t col) {
  Regs r;
  r.setAh(0x02);
  r.setBh(page);
  r.setDh(row);
  r.setDl(col);
  p.pc.interrupt(0x10, r);
}

void writeTextLine(Process& p, uint8_t row, uint8_t col, uint8_t attribute, std::string_view text) {
  // Text beyond 512 characters is cut off without notice.
  const size_t n = std::min<size_t>(text.size(), 512);
  // The BIOS reads the string through ES:BP, so it must first lie in far memory; this overwrites
  // whatever the transfer area held.
  p.pc.copyIn(p.transferArea, text.data(), n);
  Regs r;
  r.ax = 0x1300;  // write string, attribute in BL, cursor not moved
  r.setBh(0);
  r.setBl(attribute);
  r.cx = uint16_t(n);
  r.setDh(row);
  r.setDl(col);
  r.es = p.transferArea.segment;
  r.bp = p.transferArea.offset;
  p.pc.interrupt(0x10, r);
}

uint8_t inPort(Process& p, uint16_t port) {
  return p.pc.in(port);
}
void outPort(Process& p, uint16_t port, uint8_t value) {
  p.pc.out(port, value);
}

}  // namespace platform
