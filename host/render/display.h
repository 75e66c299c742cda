#pragma once
// What the display shows at a moment: the mode-13h frame or the rendered text page.
#include <cstdint>

#include "host/render/indexed_frame.h"
#include "machine/machine.h"

namespace host::render {

constexpr uint16_t kGraphicsWidth = 320;
constexpr uint16_t kGraphicsHeight = 200;

// Mode 13h: the 320 x 200 frame at A000:0000. Text modes: 720 x 400 with the cursor and the
// blinking characters in their phase at the machine's present time.
void captureDisplay(const machine::Machine& m, IndexedFrame& out);
// The mode-13h frame alone (what a GIF records).
void captureGraphicsFrame(const machine::Memory& memory, IndexedFrame& out);

}  // namespace host::render
