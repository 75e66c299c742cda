#pragma once
// vornapc in a web page: the display on a <canvas> at 4:3, scaled as the window scales it,
// drawn through the DAC only where the frame changed; the page's keys as a PC keyboard sends
// them; the screenshot and reboot buttons. The machine runs on the page's own thread and
// gives the browser its turn in every wait (web/page_calls.h).
#include <array>
#include <cstdint>
#include <vector>

#include "host/frontend.h"
#include "host/render/display_changes.h"
#include "host/render/frame_pacing.h"
#include "host/render/scaling.h"
#include "web/page_calls.h"

namespace web {

enum class PageLook { kSharp, kSquare };

class WebFrontend : public host::Frontend {
 public:
  explicit WebFrontend(PageLook look) : look_(look) {}

  void present(machine::Machine& m) override;
  void pollInput(machine::Machine& m) override;
  void sleepUntil(machine::Machine& m, uint64_t until) override;
  bool waitForKeyUnderVirtualClock(machine::Machine& m, uint64_t until) override;
  bool blinksWhileAsleep() const override { return true; }

 private:
  void showAt(machine::Machine& m, uint64_t at);
  // Brings the canvas up to what `m` shows at `at`; false when the page shows nothing (hidden)
  // or nothing changed. drawn_ then holds the canvas rectangles it changed.
  bool renderAt(machine::Machine& m, uint64_t at);
  // Gives the page both looks of the cursor cell from `at` on, so that it blinks the cursor
  // without waking the machine; false when more than the cursor blinks.
  bool handBlinkToPage(machine::Machine& m, uint64_t at);
  // Whether the frame at `at` is one the page's display would show.
  bool takeFrame(uint64_t at);
  // Gives the browser its turn when the machine has kept it long enough.
  void maybeYield();
  void takeKey(machine::Machine& m, const PageKey& key);
  void releaseAll(machine::Machine& m);
  void takeScreenshot(machine::Machine& m);

  PageLook look_;
  host::render::DisplayTracker tracker_;
  // Under the real clock, the machine's frames drawn as often as the page's display shows them.
  host::render::FramePacing pacing_{0};
  int refreshHz_ = 0;  // the page's display, as pacing_ was made for it
  host::render::ScaleLayout layout_;
  std::vector<uint32_t> canvas_;
  std::vector<host::render::PixelRect> drawn_;  // the canvas rectangles of the last frame
  std::vector<uint32_t> blinkLooks_;            // the cursor cell as shown, then the other look
  int canvasWidth_ = 0, canvasHeight_ = 0;
  bool layoutValid_ = false;
  bool wasHidden_ = false;
  double lastTurn_ = 0;
  double lastKey_ = pageMillis();  // the page's last key event, or the page's start
  std::array<bool, 128> held_{};
  std::array<bool, 128> heldExtended_{};
};

}  // namespace web
