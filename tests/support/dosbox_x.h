#pragma once
// What the DOSBox tests with real keys set up first: a C: drive holding some of the build's
// DOS executables, room for DOSBox's own files beside it, and an X server with a connection
// to it that is closed however the test ends (a failed ASSERT included).
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/x_test_server.h"
#include "tests/support/dosbox.h"
#include "tests/support/temp_dir.h"

namespace test {

struct DosDrive {
  TempDir dir;
  std::filesystem::path c = dir / "c";
  std::filesystem::path scratch = dir / "scratch";
  explicit DosDrive(const std::vector<std::string>& executables = {}) {
    std::filesystem::create_directories(c);
    std::filesystem::create_directories(scratch);
    for (const std::string& name : executables)
      std::filesystem::copy_file(dosExecutable(name), c / name);
  }
};

class XDisplay {
 public:
  XDisplay() : xvfb_("800x600x24") {}
  ~XDisplay() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // Empty when Xvfb did not start.
  const std::string& name() const { return xvfb_.display(); }
  // The server takes a moment before it accepts a connection.
  bool open() {
    return test_frontend::eventually(
        [&] { return (display_ = XOpenDisplay(name().c_str())) != nullptr; },
        std::chrono::seconds(10));
  }
  Display* get() const { return display_; }

 private:
  test_x::Xvfb xvfb_;
  Display* display_ = nullptr;
};

}  // namespace test
