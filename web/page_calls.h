#pragma once
// What the machine's front-end asks of the page (web/page/page.js). Only wait() and
// yieldToPage() give the browser its turn (Asyncify unwinds the machine's stack there and
// rewinds it after); every other call returns at once.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/render/indexed_frame.h"

namespace web {

struct CanvasSize {
  int width = 0, height = 0;  // device pixels
  bool changed = false;       // since the last look, or the page was shown again
};
CanvasSize canvasSize();

// Where the picture sits on the canvas, for the page's own look at it.
struct PicturePlace {
  int pictureWidth = 0, pictureHeight = 0;
  int x = 0, y = 0, width = 0, height = 0;
};
// Puts rectangles `rects` of `rgba` (width x height, 4 bytes a pixel: the whole canvas as it
// was measured) on the page; nothing when the canvas has changed size since.
void draw(const uint32_t* rgba, int width, int height,
          std::span<const host::render::PixelRect> rects, const PicturePlace& place);
// The page blinks a box of the canvas by itself until the machine's next wake: `looks` holds
// the box as the canvas shows it, then its other look (4 bytes a pixel, row by row); the
// first change comes at page time `firstMillis`, then one every `periodMillis`.
void blink(const uint32_t* looks, const host::render::PixelRect& box, double firstMillis,
           double periodMillis);
// Tells the page what the frame shows: the video mode and, in text modes, the page's
// 4,000 bytes and the cursor (how the page sees the first prompt).
void noteFrame(uint8_t mode, std::span<const uint8_t> textPage, int cursorRow, int cursorColumn);

struct PageKey {
  std::string code;  // KeyboardEvent.code; empty: the page lost the focus
  bool down = false;
  bool repeat = false;  // the key is held and repeats
  bool ctrl = false;
};
std::optional<PageKey> nextKey();
// "screenshot", "reboot", or empty.
std::string nextRequest();
bool pageHidden();
// How often the page's display refreshes, in Hz; 0 while not yet known.
int refreshHz();
// Sleeps `millis`, or less when a key or a request comes; true then.
bool wait(double millis);
void yieldToPage();
double pageMillis();

void offerFile(std::span<const uint8_t> bytes, const std::string& name, const std::string& type);
std::vector<uint8_t> encodePng(std::span<const uint8_t> rgb, int width, int height);
// The machine stopped; `message` says why and what to do.
void stopped(const std::string& message);

}  // namespace web
