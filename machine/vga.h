#pragma once
// The VGA's DAC and retrace timing. Frame buffers and the BIOS video state live in memory.
#include <array>
#include <cstdint>

#include "machine/clock.h"

namespace machine {

class Vga {
 public:
  using Dac = std::array<uint8_t, 768>;  // 6-bit red, green, blue per entry

  const Dac& dac() const { return dac_; }
  void setDacEntry(uint8_t index, uint8_t r, uint8_t g, uint8_t b);
  void loadDac(const Dac& d) {
    dac_ = d;
    ++dacVersion_;
  }
  // Bumped by every change, so a front-end knows when to rebuild its colour table.
  uint32_t dacVersion() const { return dacVersion_; }

  void writeIndex(uint8_t index) {
    writeIndex_ = index;
    writeComponent_ = 0;
  }
  void writeData(uint8_t value);
  void readIndex(uint8_t index) {
    readIndex_ = index;
    readComponent_ = 0;
  }
  uint8_t readData();

  // Vertical retrace, 70 times a second, for the first 2 of the frame's 449 lines.
  static bool inRetrace(uint64_t now);
  // The next time bit 3 of port 3DAh changes.
  static uint64_t nextRetraceEdge(uint64_t now);

 private:
  Dac dac_{};
  uint32_t dacVersion_ = 0;
  uint8_t writeIndex_ = 0, writeComponent_ = 0;
  uint8_t readIndex_ = 0, readComponent_ = 0;
};

}  // namespace machine
