#include "web/web_frontend.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "host/capture.h"
#include "host/keys.h"
#include "host/png.h"
#include "host/render/palette.h"
#include "host/render/text_render.h"
#include "machine/memory.h"
#include "web/page_keys.h"

namespace web {
namespace {
namespace render = host::render;

// The longest the machine keeps the page from its own work (input, drawing) while it runs
// without waiting.
constexpr double kLongestRunMillis = 12;
// Under the virtual clock time stands still at a key wait while a person types (so what they
// type lands at the machine time a script's keys would), until this long without a key;
// then it runs on as fast as the page allows.
constexpr double kTypingPauseMillis = 3000;
constexpr int64_t kShortestWaitNanos = 1000000;

// The canvas takes bytes red, green, blue, alpha: little-endian words 0xAABBGGRR.
std::array<uint32_t, 256> canvasColours(const machine::Vga::Dac& dac) {
  const render::RgbPalette rgb = render::rgbPalette(dac);
  std::array<uint32_t, 256> out{};
  for (size_t i = 0; i < rgb.size(); ++i) {
    out[i] = 0xFF000000u | uint32_t(render::blueOf(rgb[i])) << 16 |
             uint32_t(render::greenOf(rgb[i])) << 8 | render::redOf(rgb[i]);
  }
  return out;
}

bool charactersBlink(const render::TextPage& page) {
  for (int i = 0; i < page.columns * render::kTextRows; ++i) {
    if (page.cells[size_t(i) * 2 + 1] & 0x80) return true;
  }
  return false;
}

void sendCode(machine::Keyboard& keyboard, uint8_t code, bool extended) {
  if (extended) keyboard.queueScanCode(machine::scan::kExtended);
  keyboard.queueScanCode(code);
}

std::string screenshotName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return std::string("vornapc-") + stamp + ".png";
}
}  // namespace

void WebFrontend::present(machine::Machine& m) {
  // A 60 Hz display shows six of the machine's seven frames; drawing the seventh costs the
  // browser a frame of its own for nothing. A frame left out is not looked at: the next look
  // finds its changes with its own.
  if (m.clock().isVirtual() || takeFrame(m.now())) showAt(m, m.now());
  // Under the real clock the machine runs up to its pace slack ahead of the page: each frame
  // waits until the page's time reaches it, so frames come evenly and the page wakes about
  // once a frame. Less than a timer's millisecond is not worth a wake.
  const int64_t ahead = m.clock().isVirtual() ? 0 : m.clock().hostNanosUntil(m.now());
  if (ahead >= kShortestWaitNanos) {
    const bool woken = wait(double(ahead) / 1e6);
    lastTurn_ = pageMillis();
    if (woken) pollInput(m);
    return;
  }
  maybeYield();
}

bool WebFrontend::takeFrame(uint64_t at) {
  const int hz = refreshHz();
  if (hz != refreshHz_) {
    refreshHz_ = hz;
    pacing_ = render::FramePacing(hz);
  }
  return pacing_.take(at);
}

void WebFrontend::maybeYield() {
  const double now = pageMillis();
  if (now - lastTurn_ < kLongestRunMillis) return;
  yieldToPage();
  lastTurn_ = pageMillis();
}

void WebFrontend::showAt(machine::Machine& m, uint64_t at) {
  if (!renderAt(m, at)) return;
  const render::IndexedFrame& frame = tracker_.frame();
  const PicturePlace place{frame.width, frame.height,  layout_.x,
                           layout_.y,   layout_.width, layout_.height};
  draw(canvas_.data(), canvasWidth_, canvasHeight_, drawn_, place);
  const uint8_t mode = m.memory().read8(machine::bda::kVideoMode);
  if (tracker_.showsGraphics()) {
    noteFrame(mode, {}, 0, 0);
  } else {
    const render::TextPage& page = tracker_.textPage();
    noteFrame(mode, std::span<const uint8_t>(page.cells.data(), size_t(page.columns) * 25 * 2),
              page.cursorRow, page.cursorColumn);
  }
}

bool WebFrontend::renderAt(machine::Machine& m, uint64_t at) {
  // A hidden page draws nothing; shown again, it draws everything.
  if (pageHidden()) {
    wasHidden_ = true;
    return false;
  }
  const CanvasSize size = canvasSize();
  if (size.changed || wasHidden_ || size.width != canvasWidth_ || size.height != canvasHeight_) {
    canvasWidth_ = size.width;
    canvasHeight_ = size.height;
    canvas_.assign(size_t(canvasWidth_) * size_t(canvasHeight_), 0xFF000000u);
    layoutValid_ = false;
    wasHidden_ = false;
    tracker_.invalidate();
  }
  const render::DisplayChange change = tracker_.update(m, at);
  const render::IndexedFrame& frame = tracker_.frame();
  if (change.pictureResized || !layoutValid_) {
    layout_ = render::scaleLayout(
        canvasWidth_, canvasHeight_, frame.width, frame.height,
        look_ == PageLook::kSharp ? render::ScaleLook::kSharp : render::ScaleLook::kSquare);
    std::fill(canvas_.begin(), canvas_.end(), 0xFF000000u);
    layoutValid_ = true;
  }
  const bool redrawAll = change.pictureResized || change.paletteChanged;
  if (change.changed.empty() && !redrawAll) return false;
  const std::array<uint32_t, 256> colours = canvasColours(tracker_.dac());
  // The smooth step's blends come without the alpha the canvas takes: it is set again.
  drawn_.clear();
  render::scaleRows(frame, change.rows, layout_, colours.data(),
                    {reinterpret_cast<uint8_t*>(canvas_.data()), canvasWidth_ * 4, 0xFF000000u},
                    drawn_);
  if (redrawAll) drawn_.assign(1, render::PixelRect{0, 0, canvasWidth_, canvasHeight_});
  render::joinRects(drawn_);  // each putImageData has its cost
  return true;
}

bool WebFrontend::handBlinkToPage(machine::Machine& m, uint64_t at) {
  showAt(m, at);  // whatever is not on the page yet goes first
  if (!layoutValid_ || tracker_.showsGraphics() || charactersBlink(tracker_.textPage())) {
    return false;
  }
  // The cursor's next look, then back to the one the page shows: both drawn on the canvas
  // buffer alone, and the box around what they change copied out of it.
  const uint64_t change = render::nextBlinkChangeAfter(at);
  if (!renderAt(m, change)) return false;
  render::PixelRect box;
  for (const render::PixelRect& r : drawn_) box.include(r);
  const size_t width = size_t(box.x1 - box.x0), height = size_t(box.y1 - box.y0);
  blinkLooks_.resize(2 * width * height);
  auto copyBox = [&](uint32_t* to) {
    for (size_t y = 0; y < height; ++y) {
      const uint32_t* row = &canvas_[(size_t(box.y0) + y) * size_t(canvasWidth_) + size_t(box.x0)];
      std::copy(row, row + width, to + y * width);
    }
  };
  copyBox(blinkLooks_.data() + width * height);
  renderAt(m, at);
  copyBox(blinkLooks_.data());
  const double now = pageMillis();
  const double first = double(m.clock().hostNanosUntil(change)) / 1e6;
  const double next = double(m.clock().hostNanosUntil(render::nextBlinkChangeAfter(change))) / 1e6;
  blink(blinkLooks_.data(), box, now + first, next - first);
  return true;
}

void WebFrontend::pollInput(machine::Machine& m) {
  while (const std::optional<PageKey> key = nextKey()) takeKey(m, *key);
  for (std::string request = nextRequest(); !request.empty(); request = nextRequest()) {
    if (request == "screenshot") takeScreenshot(m);
    if (request == "reboot") {
      // Ctrl+Alt+Del, as the window's reboot key sends it: the guest's BIOS reboots.
      host::KeyStroke del{machine::scan::kDelete};
      del.ctrl = del.alt = del.extended = true;
      host::queueKeyStroke(m.keyboard(), del);
    }
  }
}

void WebFrontend::takeKey(machine::Machine& m, const PageKey& key) {
  if (key.code.empty()) {
    releaseAll(m);
    return;
  }
  lastKey_ = pageMillis();
  const std::optional<PcKey> pc = pcKeyFor(key.code);
  if (!pc) return;
  if (pc->make == host::kPauseKey) {
    // Pause sends its whole sequence on the press and nothing on release.
    if (key.down && !key.repeat) {
      host::KeyStroke pause{host::kPauseKey};
      pause.ctrl = key.ctrl;
      host::queueKeyStroke(m.keyboard(), pause);
    }
    return;
  }
  if (key.down) {
    sendCode(m.keyboard(), pc->make, pc->extended);
    held_[pc->make] = true;
    heldExtended_[pc->make] = pc->extended;
  } else if (held_[pc->make]) {  // a key pressed before the page had the focus has no release
    sendCode(m.keyboard(), uint8_t(pc->make | machine::scan::kBreak), pc->extended);
    held_[pc->make] = false;
  }
}

void WebFrontend::releaseAll(machine::Machine& m) {
  for (size_t make = 0; make < held_.size(); ++make) {
    if (!held_[make]) continue;
    sendCode(m.keyboard(), uint8_t(make | machine::scan::kBreak), heldExtended_[make]);
    held_[make] = false;
  }
}

void WebFrontend::takeScreenshot(machine::Machine& m) {
  // The picture a script's snap writes, 320 x 200 or 720 x 400, whatever the canvas shows.
  const host::RgbImage picture = host::displayPicture(m);
  offerFile(host::encodePng(picture), screenshotName(), "image/png");
}

bool WebFrontend::waitForKeyUnderVirtualClock(machine::Machine& m, uint64_t until) {
  const double typing = kTypingPauseMillis - (pageMillis() - lastKey_);
  if (typing > 0) {
    wait(typing);
    lastTurn_ = pageMillis();
    pollInput(m);
    return true;
  }
  m.waitUntil(until);
  return true;
}

void WebFrontend::sleepUntil(machine::Machine& m, uint64_t until) {
  // The machine stands still while the page waits, but a VGA keeps blinking the cursor. When
  // the cursor alone blinks the page blinks it by itself until the machine wakes; else the
  // machine wakes at each blink change on the way and draws what it changed. A hidden page
  // shows no blink.
  uint64_t at = m.now();
  // A frame the pacing left out is shown before a sleep longer than a frame.
  if (pacing_.due() && until - at > machine::kPitHz / machine::kRetraceHz) {
    pacing_.force(at);
    showAt(m, at);
  }
  for (;;) {
    uint64_t wake = until;
    bool handed = false;
    if (tracker_.textBlinks() && !pageHidden()) {
      handed = m.clock().hostNanosUntil(until) > 0 && handBlinkToPage(m, at);
      if (!handed) wake = std::min(wake, render::nextBlinkChangeAfter(at));
    }
    const int64_t nanos = m.clock().hostNanosUntil(wake);
    if (nanos > 0) {
      const size_t before = m.keyboard().pendingCount();
      const bool woken = wait(double(nanos) / 1e6);
      lastTurn_ = pageMillis();
      if (handed) {
        // The page stopped blinking at the look it was handed: the phase of now goes on.
        at = std::max(at, std::min(wake, m.clock().hostCounts()));
        showAt(m, at);
      }
      if (woken) {
        pollInput(m);
        if (m.keyboard().pendingCount() != before) return;
      }
      continue;  // look at the time again
    }
    if (wake >= until) return;
    at = wake;
    showAt(m, at);
  }
}

}  // namespace web
