#pragma once
// INSTALL typed at the vornapc prompt under the virtual clock, and the installer's panels drawn
// again from their coordinates to compare with what a dump holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/fonts.h"
#include "host/command/cli.h"
#include "install/slots.h"
#include "kit/image.h"
#include "kit/lines.h"
#include "kit/panels.h"
#include "kit/program.h"
#include "kit/text.h"
#include "machine/bios/bios.h"
#include "machine/programs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_program.h"

namespace install_test {

namespace fs = std::filesystem;

// The package's four files, as the package disk names them.
constexpr const char* kPackageFiles[4] = {"VORNA.EXE", "SETVORNA.EXE", "GO.BAT", "README.TXT"};

inline const fs::path& packageDisk() {
  static const fs::path disk = VPC_BINARY_DIR "/disk";
  return disk;
}

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string imageOf(const char* program) {
  const std::vector<uint8_t> image = machine::programImageFile(program);
  return {image.begin(), image.end()};
}

// The banner's key wait comes after its tracing and dissolves, and drops keys typed before;
// the installer's own questions wait in the BIOS key read, which `idle` finds.
constexpr const char* kPastBanner = "wait 30s\nkey Enter\nidle\n";

struct Dump {
  explicit Dump(std::string b) : bytes(std::move(b)) {}
  bool valid() const { return bytes.size() == 68780 && bytes.rfind("VPCDUMP1", 0) == 0; }
  uint8_t mode() const { return uint8_t(bytes.at(8)); }
  uint8_t at(int row, int col) const { return uint8_t(bytes.at(12 + size_t(row * 320 + col))); }
  std::string bytes;
};

// One vornapc run: C: (and any further drives) in a fresh directory, the script's files there.
class Pc {
 public:
  Pc() { fs::create_directories(c()); }
  fs::path c() const { return dir / "c"; }
  fs::path at(const std::string& name) const { return dir / name; }
  // A further --drive value, such as "D=" + pc.at("d").string() + ":free=100".
  void drive(const std::string& option) { drives_.push_back(option); }
  void cOptions(const std::string& flags) { cFlags_ = flags; }

  // `command` runs at boot instead of C:\AUTOEXEC.BAT unless it is empty.
  int run(const std::string& script, const std::string& command = "A:\\INSTALL") {
    writeFile(dir / "script.vpcs", script);
    std::vector<std::string> args = {"--frontend", "headless", "--clock",
                                     "virtual",    "--drive",  "C=" + c().string() + cFlags_};
    for (const std::string& d : drives_) args.insert(args.end(), {"--drive", d});
    args.insert(args.end(), {"--script", (dir / "script.vpcs").string()});
    if (!command.empty()) args.insert(args.end(), {"--run", command});
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    std::ostringstream out, err;
    const int status = host::vornapcMain(args, out, err);
    fs::current_path(before);
    errors = err.str();
    return status;
  }
  Dump dump(const std::string& name) const { return Dump(dir.read(name)); }
  // The last line of a text snapshot that is not empty.
  std::string lastLine(const std::string& name) const {
    std::istringstream text(dir.read(name));
    std::string line, last;
    while (std::getline(text, line)) {
      if (!line.empty()) last = line;
    }
    return last;
  }

  test::TempDir dir;
  std::string errors;

 private:
  std::vector<std::string> drives_;
  std::string cFlags_;
};

// The installer's drawing calls made again on a machine of its own, from the coordinates the
// installer is meant to use; regions of it are compared with a dump.
class Reference {
 public:
  Reference() {
    t.p().largeFontBlock = data::installLargeFontBlock();
    kit::selectLargeFont(t.p());
  }
  Reference& panel(int16_t rows, int16_t cols, int16_t row, int16_t col) {
    kit::openPanel(t.p(), rows, cols, row, col);
    return *this;
  }
  Reference& text(const char* s, int16_t row, int16_t centre, bool highlight = false) {
    kit::drawStringCentred(t.p(), s, kit::kScreen, row, centre, slots(highlight));
    return *this;
  }
  Reference& at(const char* s, int16_t length, int16_t row, int16_t col, bool highlight = false) {
    kit::drawText(t.p(), s, length, kit::kScreen, row, col, slots(highlight));
    return *this;
  }
  Reference& fill(int16_t rows, int16_t cols, int16_t row, int16_t col) {
    kit::fillRect(t.p(), kit::kPanelColour, rows, cols, kit::kScreen, row, col);
    return *this;
  }
  uint8_t pixel(int row, int col) {
    return t.m.memory().read8({0xA000, uint16_t(row * 320 + col)});
  }
  // Pixels of rows x cols at (row, col) that differ from the dump; the first one is reported.
  int differences(const Dump& d, int rows, int cols, int row, int col, bool report = true) {
    int n = 0;
    for (int r = row; r < row + rows; ++r) {
      for (int c = col; c < col + cols; ++c) {
        if (d.at(r, c) == pixel(r, c)) continue;
        if (n++ == 0 && report) {
          ADD_FAILURE() << "first difference at (" << r << ", " << c << "): " << int(d.at(r, c))
                        << " instead of " << int(pixel(r, c));
        }
      }
    }
    return n;
  }

 private:
  static const uint8_t* slots(bool highlight) {
    return highlight ? install::installHighlightSlots : install::installSlots;
  }
  test::TestProgram<kit::Program> t;
};

// The file error screen's three lines, as the BIOS draws them in mode 13h (colour 2, 8 x 8
// cells from the top left), match the dump.
inline bool showsFileError(const Dump& d, const std::string& nameLine) {
  const std::string lines[3] = {"File i/o ERROR !", nameLine, "Continue ? (Y/N)"};
  const uint8_t* font = machine::romFont8x8();
  for (int l = 0; l < 3; ++l) {
    for (size_t i = 0; i < lines[l].size(); ++i) {
      const uint8_t* glyph = font + uint8_t(lines[l][i]) * 8;
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          const uint8_t want = (glyph[y] & (0x80 >> x)) ? 2 : 0;
          if (d.at(l * 8 + y, int(i) * 8 + x) != want) return false;
        }
      }
    }
  }
  return true;
}

}  // namespace install_test
