#include "host/sdl/sdl_frontend.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <iostream>
#include <string>

#include "host/capture.h"
#include "host/png.h"
#include "host/render/precise_sleep.h"
#include "host/render/text_render.h"

namespace host::sdl {
namespace {

std::filesystem::path freeScreenshotName(const std::filesystem::path& directory) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::filesystem::path file = directory / (std::string("vornapc-") + stamp + ".png");
  for (int n = 2; std::filesystem::exists(file); ++n) {
    file = directory / (std::string("vornapc-") + stamp + "-" + std::to_string(n) + ".png");
  }
  return file;
}

// The refresh rate of the display the window opened on. A display that does not say (Xvfb)
// is taken to refresh at 60 Hz, as nearly every monitor does.
int displayRefreshHz(SDL_Window* window) {
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0) {
    return mode.refresh_rate;
  }
  return 60;
}
}  // namespace

bool displayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

SdlFrontend::SdlFrontend(WindowOptions options, std::filesystem::path screenshotDirectory)
    : window_(options),
      waiter_(window_.window()),
      pacing_(displayRefreshHz(window_.window())),
      screenshotDirectory_(std::move(screenshotDirectory)) {
  render::requestPreciseWakeups();
}

void SdlFrontend::present(machine::Machine& m) {
  // A frame left out is not looked at at all: the next look finds its changes with its own.
  if (pacing_.take(m.now())) showAt(m, m.now());
}

// The time is a parameter because sleepUntil shows moments that m.now(), standing still, has not
// reached.
void SdlFrontend::showAt(machine::Machine& m, uint64_t at) {
  const render::DisplayChange change = tracker_.update(m, at);
  window_.show(tracker_.frame(), change, tracker_.dac());
}

void SdlFrontend::pollInput(machine::Machine& m) {
  waiter_.pump();
  SDL_Event event;
  while (waiter_.next(event)) handle(event, m);
  if (window_.needsRedraw()) window_.redraw();
}

void SdlFrontend::sleepUntil(machine::Machine& m, uint64_t until) {
  // The machine stands still while we sleep, but a VGA keeps blinking the cursor: wake at
  // each blink change on the way and redraw what it changed.
  uint64_t at = m.now();
  // A frame the pacing left out is shown before a sleep longer than a frame, when no next
  // frame would bring it soon.
  if (pacing_.due() && until - at > machine::kPitHz / machine::kRetraceHz) {
    pacing_.force(at);
    showAt(m, at);
  }
  for (;;) {
    uint64_t wake = until;
    if (tracker_.textBlinks()) wake = std::min(wake, render::nextBlinkChangeAfter(at));
    const int64_t nanos = m.clock().hostNanosUntil(wake);
    if (nanos > 0) {
      if (waiter_.wait(nanos)) {
        SDL_Event event;
        bool keys = false;
        waiter_.pump();
        while (waiter_.next(event)) keys = handle(event, m) || keys;
        if (window_.needsRedraw()) window_.redraw();
        if (keys) return;
      }
      continue;  // look at the time again
    }
    if (wake >= until) return;
    at = wake;
    showAt(m, at);
  }
}

bool SdlFrontend::handle(const SDL_Event& event, machine::Machine& m) {
  switch (event.type) {
    case SDL_QUIT:
      throw machine::PowerOff{};
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // The break codes queued here count as keys, so a sleep ends and the guest sees the
        // releases.
        keyboard_.releaseAll(m.keyboard());
        return true;
      }
      window_.onWindowEvent(event.window);
      return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Comparing the queue before and after also catches break codes and the reboot keys, while a
      // swallowed key leaves the count as it was.
      const size_t before = m.keyboard().pendingCount();
      switch (keyboard_.handle(event.key, m.keyboard())) {
        case WindowKey::kToggleFullscreen:
          window_.toggleFullscreen();
          break;
        case WindowKey::kScreenshot:
          takeScreenshot(m);
          break;
        case WindowKey::kPowerOff:
          throw machine::PowerOff{};
        case WindowKey::kReboot:
        case WindowKey::kNone:
          break;
      }
      return m.keyboard().pendingCount() != before;
    }
    default:
      return false;
  }
}

void SdlFrontend::takeScreenshot(machine::Machine& m) {
  const std::filesystem::path file = freeScreenshotName(screenshotDirectory_);
  // A failed write is only reported; let through, the exception would end the whole run in
  // Session::run.
  try {
    writePng(file, displayPicture(m));
    std::cerr << "vornapc: screenshot saved as " << file.string() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "vornapc: no screenshot: " << e.what() << "\n";
  }
}

}  // namespace host::sdl
