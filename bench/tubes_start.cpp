// vornatubes from its start to its first frame in a window of an Xvfb: how soon a screen
// saver's owner sees the tubes' logo. Needs Xvfb; reports an error without it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "host/render/display.h"
#include "host/render/scaling.h"
#include "tests/host/x_test_server.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// VPC_TUBES names another vornatubes to measure (an older build's, say).
fs::path tubesPath() {
  const char* other = std::getenv("VPC_TUBES");
  if (other != nullptr && *other != '\0') return other;
  return fs::path(VPC_BINARY_DIR) / "host" / "vornatubes";
}

// Whether window pixels [x0, x1) x [y0, y1) show a colour other than black and the white of
// the window before anyone drew into it.
bool showsPicture(Display* d, Window w, const host::render::PixelRect& r) {
  XImage* image =
      XGetImage(d, w, r.x0, r.y0, unsigned(r.x1 - r.x0), unsigned(r.y1 - r.y0), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  bool found = false;
  for (int y = 0; y < r.y1 - r.y0 && !found; ++y) {
    for (int x = 0; x < r.x1 - r.x0 && !found; ++x) {
      const unsigned long p = XGetPixel(image, x, y) & 0xFFFFFF;
      found = p != 0 && p != 0xFFFFFF;
    }
  }
  XDestroyImage(image);
  return found;
}

// Start to the first frame with the logo (picture rows 90 to 110), in milliseconds.
void BM_TubesFirstFrame(benchmark::State& state) {
  test_x::Xvfb server("1280x1024x24");
  if (server.display().empty()) {
    state.SkipWithError("Xvfb could not start");
    return;
  }
  Display* d = XOpenDisplay(server.display().c_str());
  if (d == nullptr) {
    state.SkipWithError("cannot open the Xvfb display");
    return;
  }
  constexpr int kWidth = 640, kHeight = 480;
  const host::render::ScaleLayout layout =
      host::render::scaleLayout(kWidth, kHeight, host::render::kGraphicsWidth,
                                host::render::kGraphicsHeight, host::render::ScaleLook::kSharp);
  const host::render::PixelRect logo = layout.windowRect({0, 90, 320, 110});
  const std::string tubes = tubesPath().string();
  int run = 0;
  for (auto _ : state) {
    const Window w = test_x::openWindow(d, kWidth, kHeight);
    const auto start = Clock::now();
    test_frontend::ChildProcess child(
        {tubes, "-window-id", std::to_string(w), "-seed", std::to_string(++run)},
        {"DISPLAY=" + server.display()});
    bool shown = false;
    while (!shown && Clock::now() - start < std::chrono::seconds(5)) {
      shown = showsPicture(d, w, logo);
      if (!shown) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const auto end = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (!shown) state.SkipWithError("no picture within 5 s");
    kill(child.pid(), SIGTERM);
    child.waitFor(std::chrono::milliseconds(2000));
    XDestroyWindow(d, w);
    XSync(d, False);
  }
  XCloseDisplay(d);
}
BENCHMARK(BM_TubesFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
