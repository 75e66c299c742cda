/*
 * Takes a still of the emulated screen as DAC indices. The video mode byte in the BIOS data area
 * decides between a raw copy of screen memory and a rendering of the text page.
 */
#include "host/render/display.h"

#include <cstring>

#include "host/render/text_page.h"
#include "host/render/text_render.h"

namespace host::render {

void captureGraphicsFrame(const machine::Memory& memory, IndexedFrame& out) {
  if (out.width != kGraphicsWidth || out.height != kGraphicsHeight) {
    // The copy below takes its length from `pixels`, so that must be 64000 bytes; a frame already
    // this size keeps its buffer.
    out.resize(kGraphicsWidth, kGraphicsHeight);
  }
  std::memcpy(out.pixels.data(), memory.at(machine::addr::kScreen), out.pixels.size());
}

void captureDisplay(const machine::Machine& m, IndexedFrame& out) {
  const machine::Memory& memory = m.memory();
  if (isGraphicsMode(memory.read8(machine::bda::kVideoMode))) {
    captureGraphicsFrame(memory, out);
    return;
  }
  renderTextPage(readTextPage(memory), blinkPhaseAt(m.now()), out);
}

}  // namespace host::render
