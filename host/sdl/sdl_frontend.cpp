/*
 * Joins window, keyboard and display tracker into the frontend that the session drives. Pictures
 * go one way: the tracker works out what changed in the machine's display at a given time, and the
 * window draws just that. Input goes the other way through handle, which both pollInput and
 * sleepUntil use to drain SDL's queue, so a key, a resize or a closed window is treated alike
 * whether the machine runs or sleeps. Switching off leaves either of them as a thrown PowerOff.
 */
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

// The stamp has a resolution of one second, so a second screenshot within the same second gets
// "-2" before ".png", a third "-3".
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
}  // namespace

bool displayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// window_ is declared before waiter_ and so is built first; the waiter needs the finished SDL
// window to find its connection.
SdlFrontend::SdlFrontend(WindowOptions options, std::filesystem::path screenshotDirectory)
    : window_(options),
      waiter_(window_.window()),
      screenshotDirectory_(std::move(screenshotDirectory)) {
  render::requestPreciseWakeups();
}

void SdlFrontend::present(machine::Machine& m) {
  showAt(m, m.now());
}

// The time is a parameter because sleepUntil shows moments that m.now(), standing still, has not
// reached.
void SdlFrontend::showAt(machine::Machine& m, uint64_t at) {
  const render::DisplayChange change = tracker_.update(m, at);
  window_.show(tracker_.frame(), change, tracker_.dac());
}

void SdlFrontend::pollInput(machine::Machine& m) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event, m);
  if (window_.needsRedraw()) window_.redraw();
}

void SdlFrontend::sleepUntil(machine::Machine& m, uint64_t until) {
  // The machine stands still while we sleep, but a VGA keeps blinking the cursor: wake at
  // each blink change on the way and redraw what it changed.
  uint64_t at = m.now();
  for (;;) {
    uint64_t wake = until;
    if (tracker_.textBlinks()) wake = std::min(wake, render::nextBlinkChangeAfter(at));
    // Computed afresh on each round, so an early or needless wake-up merely leads to another,
    // shorter wait.
    const int64_t nanos = m.clock().hostNanosUntil(wake);
    if (nanos > 0) {
      if (waiter_.wait(nanos)) {
        SDL_Event event;
        // handle stands left of the || so that it runs for every queued event, even after one has
        // brought a key.
        bool keys = false;
        while (SDL_PollEvent(&event)) keys = handle(event, m) || keys;
        if (window_.needsRedraw()) window_.redraw();
        // Returning before `until` lets the guest take the key at once; other events only cause a
        // redraw and the sleep goes on.
        if (keys) return;
      }
      continue;  // look at the time again
    }
    if (wake >= until) return;
    // Stepping `at` to the blink just reached makes the next round look for the one after it.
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
