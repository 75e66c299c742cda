// Palette upload to the DAC, tied to the vertical retrace.
#include "data/palette.h"

#include "kit/image.h"
#include "platform/services.h"

namespace kit {

namespace {
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint8_t kRetraceBit = 0x08;
// More entries than this in one retrace would show as snow on the screen.
constexpr int16_t kEntriesPerRetrace = 100;

void waitForRetraceStart(Process& p) {
  while ((platform::inPort(p, kInputStatus) & kRetraceBit) != 0) {
  }
  while ((platform::inPort(p, kInputStatus) & kRetraceBit) == 0) {
  }
}
}  // namespace

void setPaletteRange(Process& p, int16_t first, int16_t count, const uint8_t* rgb) {
  for (int16_t done = 0; done < count;) {
    const int16_t chunk =
        count - done < kEntriesPerRetrace ? int16_t(count - done) : kEntriesPerRetrace;
    waitForRetraceStart(p);
    platform::outPort(p, kDacWriteIndex, uint8_t(first + done));
    for (int16_t i = 0; i < chunk; ++i) {
      const uint8_t* entry = rgb + 3 * (done + i);
      platform::outPort(p, kDacData, entry[0]);
      platform::outPort(p, kDacData, entry[1]);
      platform::outPort(p, kDacData, entry[2]);
    }
    done = int16_t(done + chunk);
  }
}

void loadDefaultPalette(Process& p) {
  setPaletteRange(p, 0, 256, data::defaultPalette.data());
}

}  // namespace kit
