/*
 * Carries the front-end's calls over to the page's VPC object and brings its answers back as C++
 * values. Each web:: function flattens its arguments to numbers and pointers for an EM_JS import,
 * whose JavaScript body sees pointers as byte offsets into the module's memory. Results return as
 * a number, through a pointer the caller passed, or as text in a caller's buffer. Data the page
 * may keep after the call is copied out of that memory; pixels to draw or encode are handed over
 * as views.
 */
#include "web/page_calls.h"

#include <emscripten.h>

#include <cstdlib>

namespace {
// clang-format off
EM_JS(int, vpc_canvas_size, (int* width, int* height), {
  const s = VPC.canvasSize();
  HEAP32[width >> 2] = s.width;
  HEAP32[height >> 2] = s.height;
  return s.changed ? 1 : 0;
});
// Both arrays are views of the module's memory, not copies. Pointers are byte offsets while HEAP32
// counts 4-byte words, hence the shift by 2; each rectangle is four of them.
EM_JS(void, vpc_draw, (const uint32_t* rgba, int width, int height, const int* rects, int count,
                       int pictureWidth, int pictureHeight, int px, int py, int pw, int ph), {
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  VPC.draw(pixels, width, height, HEAP32.subarray(rects >> 2, (rects >> 2) + count * 4),
           {pictureWidth: pictureWidth, pictureHeight: pictureHeight,
            x: px, y: py, width: pw, height: ph});
});
// The two looks lie one after the other: for a box of 10 x 4 pixels each is 160 bytes and the
// second starts at looks + 160. slice copies them, because the page goes on blinking after the
// call, when the caller may reuse its buffer.
EM_JS(void, vpc_blink, (const uint32_t* looks, int x, int y, int width, int height,
                        double first, double period), {
  const size = width * height * 4;
  VPC.blink([HEAPU8.slice(looks, looks + size), HEAPU8.slice(looks + size, looks + 2 * size)],
            x, y, width, height, first, period);
});
// An empty text page, as sent for graphics modes, reaches the page as null.
EM_JS(void, vpc_note_frame, (int mode, const uint8_t* text, int size, int row, int column), {
  VPC.noteFrame(mode, size ? HEAPU8.slice(text, text + size) : null, row, column);
});
// Returns -1 when no key waits, else the key's flag bits. stringToUTF8 writes at most size bytes,
// terminator included.
EM_JS(int, vpc_next_key, (char* code, int size), {
  const k = VPC.nextKey();
  if (!k) return -1;
  stringToUTF8(k[0], code, size);
  return k[1];
});
EM_JS(int, vpc_next_request, (char* text, int size), {
  const r = VPC.nextRequest();
  stringToUTF8(r, text, size);
  return r.length;
});
EM_JS(int, vpc_page_hidden, (), { return VPC.hidden() ? 1 : 0; });
EM_JS(int, vpc_refresh_hz, (), { return VPC.refreshHz; });
EM_ASYNC_JS(int, vpc_wait, (double millis), { return await VPC.wait(millis); });
EM_ASYNC_JS(void, vpc_yield, (), { await VPC.yieldToPage(); });
EM_JS(void, vpc_offer_file, (const uint8_t* bytes, int size, const char* name,
                             const char* type), {
  VPC.offerFile(HEAPU8.slice(bytes, bytes + size), UTF8ToString(name), UTF8ToString(type));
});
// The result is allocated on the module's heap and belongs to the caller, who must free it. HEAPU8
// is named afresh after _malloc, since an allocation that grows the memory replaces the view.
EM_JS(uint8_t*, vpc_encode_png, (const uint8_t* rgb, int width, int height, int* size), {
  const png = VPC.encodePng(HEAPU8.subarray(rgb, rgb + width * height * 3), width, height);
  const out = _malloc(png.length);
  HEAPU8.set(png, out);
  HEAP32[size >> 2] = png.length;
  return out;
});
EM_JS(void, vpc_stopped, (const char* message), { VPC.stop(UTF8ToString(message)); });
// clang-format on

constexpr int kCtrl = 2, kDown = 32, kRepeat = 64;
}  // namespace

namespace web {

CanvasSize canvasSize() {
  CanvasSize s;
  s.changed = vpc_canvas_size(&s.width, &s.height) != 0;
  return s;
}

void draw(const uint32_t* rgba, int width, int height,
          std::span<const host::render::PixelRect> rects, const PicturePlace& place) {
  // The rectangles cross as a flat run of ints, four to each; a field added to PixelRect would
  // shift all that follow.
  static_assert(sizeof(host::render::PixelRect) == 4 * sizeof(int));
  vpc_draw(rgba, width, height, reinterpret_cast<const int*>(rects.data()), int(rects.size()),
           place.pictureWidth, place.pictureHeight, place.x, place.y, place.width, place.height);
}

void blink(const uint32_t* looks, const host::render::PixelRect& box, double firstMillis,
           double periodMillis) {
  // x1 and y1 lie just past the box, so plain differences give its size: x0 = 10 and x1 = 18 make
  // 8 pixels.
  vpc_blink(looks, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0, firstMillis, periodMillis);
}

void noteFrame(uint8_t mode, std::span<const uint8_t> textPage, int cursorRow, int cursorColumn) {
  vpc_note_frame(mode, textPage.data(), int(textPage.size()), cursorRow, cursorColumn);
}

std::optional<PageKey> nextKey() {
  char code[64];
  const int flags = vpc_next_key(code, sizeof code);
  // Tested before the bits, because -1 has all of them set and would read as a held key with Ctrl.
  // Flags of 34 mean down (32) with Ctrl (2).
  if (flags < 0) return std::nullopt;
  return PageKey{code, (flags & kDown) != 0, (flags & kRepeat) != 0, (flags & kCtrl) != 0};
}

std::string nextRequest() {
  // Room for 31 bytes of text and the terminator; a longer request would arrive cut short and
  // match nothing.
  char text[32];
  vpc_next_request(text, sizeof text);
  return text;
}

bool pageHidden() {
  return vpc_page_hidden() != 0;
}

int refreshHz() {
  return vpc_refresh_hz();
}

bool wait(double millis) {
  return vpc_wait(millis) != 0;
}

void yieldToPage() {
  vpc_yield();
}

// The clock that blink's firstMillis is measured on.
double pageMillis() {
  return emscripten_get_now();
}

void offerFile(std::span<const uint8_t> bytes, const std::string& name, const std::string& type) {
  vpc_offer_file(bytes.data(), int(bytes.size()), name.c_str(), type.c_str());
}

std::vector<uint8_t> encodePng(std::span<const uint8_t> rgb, int width, int height) {
  int size = 0;
  uint8_t* png = vpc_encode_png(rgb.data(), width, height, &size);
  // Copied into a vector so that the buffer from the page's side can be freed here and callers own
  // ordinary memory.
  std::vector<uint8_t> out(png, png + size);
  std::free(png);
  return out;
}

void stopped(const std::string& message) {
  vpc_stopped(message.c_str());
}

}  // namespace web
