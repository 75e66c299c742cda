#pragma once
// SETVORNA.EXE run end to end: vornapc headless under the virtual clock with a temporary C:
// holding \VORNA\SETVORNA.EXE and \VORNA\VORNA.EXE, and what to check its dumps with.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/fonts.h"
#include "host/command/cli.h"
#include "kit/image.h"
#include "kit/program.h"
#include "kit/text.h"
#include "machine/programs.h"
#include "setup/slots.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_program.h"

namespace test {

// From the prompt in C:\VORNA to the main menu. The banner ends at the first key, whenever
// it comes, so waiting a little first holds for any banner.
constexpr const char* kToMainMenu =
    "idle\n"
    "type \"SETVORNA\"\n"
    "key Enter\n"
    "wait 2s\n"
    "key Space\n"
    "idle\n";
// The same with the key typed ahead: the banner ends at its first stamp, whatever the machine's
// timing, so the picture left behind the menus is always the same.
constexpr const char* kToMainMenuAtOnce =
    "idle\n"
    "type \"SETVORNA\"\n"
    "key Enter\n"
    "key Space\n"
    "idle\n";

struct SetupRun {
  SetupRun() {
    std::filesystem::create_directories(dir / "c" / "VORNA");
    for (const char* name : {"SETVORNA", "VORNA"}) {
      const std::vector<uint8_t> image = machine::programImageFile(name);
      std::ofstream(vornaDir() / (std::string(name) + ".EXE"), std::ios::binary)
          .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    }
  }
  std::filesystem::path c() const { return dir / "c"; }
  std::filesystem::path vornaDir() const { return dir / "c" / "VORNA"; }
  void writeC(const std::string& name, const std::string& bytes) const {
    std::ofstream(c() / name, std::ios::binary) << bytes;
  }
  std::string readC(const std::string& name) const {
    std::ifstream in(c() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool existsC(const std::string& name) const { return std::filesystem::exists(c() / name); }

  // Runs `script`; the boot runs `bootCommand` in place of AUTOEXEC.BAT unless it is empty.
  // Extra arguments (more drives) go before the script.
  int run(const std::string& script, const std::string& bootCommand = "CD \\VORNA",
          const std::vector<std::string>& extra = {}) {
    dir.write("script.vpc", script);
    std::vector<std::string> args = {"--frontend", "headless", "--clock",
                                     "virtual",    "--drive",  "C=" + c().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"--script", (dir / "script.vpc").string()});
    if (!bootCommand.empty()) args.insert(args.end(), {"--run", bootCommand});
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    std::ostringstream out, err;
    const int status = host::vornapcMain(args, out, err);
    std::filesystem::current_path(before);
    EXPECT_EQ(err.str(), "");
    return status;
  }
  std::string text(const std::string& name) const { return dir.read(name); }

  TempDir dir;
};

constexpr size_t kDumpScreenAt = 12;

struct Dump {
  explicit Dump(std::string b) : bytes(std::move(b)) {}
  uint8_t mode() const { return uint8_t(bytes.at(8)); }
  uint8_t at(int row, int col) const {
    return uint8_t(bytes.at(kDumpScreenAt + size_t(row * 320 + col)));
  }
  std::string bytes;
};

struct Item {
  const char* text;
  int row, col;
  bool centred;
};

// Draws texts the way the setup does, for comparing a dump's regions with what they must show.
class TextPainter {
 public:
  TextPainter() : t_(0x1000) {
    t_.p().largeFontBlock = data::largeFontBlock();
    kit::selectLargeFont(t_.p());
    image_ = kit::allocImage(t_.p(), kit::kScreenRows, kit::kScreenCols);
  }
  kit::Program& p() { return t_.p(); }
  int16_t width(const char* text) { return kit::textWidth(p(), text, int16_t(std::strlen(text))); }
  // The texts drawn over the panel colour, each left at its col or centred on it.
  std::vector<uint8_t> paint(const std::vector<Item>& texts,
                             const uint8_t* slots = setup::kMenuSlots) {
    kit::fillImage(p(), image_, 106);
    for (const Item& t : texts) {
      if (t.centred) {
        kit::drawStringCentred(p(), t.text, image_, int16_t(t.row), int16_t(t.col), slots);
      } else {
        kit::drawString(p(), t.text, image_, int16_t(t.row), int16_t(t.col), slots);
      }
    }
    const uint8_t* px = kit::pixelsOf(p(), image_);
    return {px, px + 64000};
  }

 private:
  TestProgram<kit::Program> t_;
  machine::FarPtr image_{};
};

struct Region {
  int top, left, bottom, right;  // bottom and right excluded
};

// Whether the region of the dump is exactly the painted picture; the first difference if not.
inline ::testing::AssertionResult regionShows(const Dump& d, const std::vector<uint8_t>& painted,
                                              Region r) {
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (d.at(y, x) != painted[size_t(y * 320 + x)]) {
        return ::testing::AssertionFailure() << "(" << y << ", " << x << ") is " << int(d.at(y, x))
                                             << ", expected " << int(painted[size_t(y * 320 + x)]);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Pixels in the highlighted body colours (slots 5 to 10 of the highlight table) in a region.
inline int highlightPixels(const Dump& d, Region r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const uint8_t v = d.at(y, x);
      n += v >= 0x19 && v <= 0x1D;
    }
  }
  return n;
}

// The index of the one highlighted item among items, -1 when none is, -2 when several are.
inline int highlightedItem(const Dump& d, TextPainter& painter, const std::vector<Item>& items) {
  int found = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    const int w = painter.width(items[i].text);
    const int left = items[i].centred ? items[i].col - w / 2 : items[i].col;
    if (highlightPixels(d, {items[i].row, left, items[i].row + 16, left + w}) > 4) {
      if (found != -1) return -2;
      found = int(i);
    }
  }
  return found;
}

inline const std::vector<Item>& mainItems() {
  static const std::vector<Item> items = {{"Show VORNA", 30, 98, true},
                                          {"Parameters", 50, 98, true},
                                          {"Screen Saver", 70, 98, true},
                                          {"Save", 110, 30, false},
                                          {"Quit", 110, 118, false}};
  return items;
}

}  // namespace test
