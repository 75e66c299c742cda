// INSTALL.EXE's main: banner, package check, drive scan and choice, \VORNA, the copies, the
// start line, the reboot question and the farewell, in that order, with no way back.
#include "install/install.h"

#include <cstring>
#include <string>

#include "data/fonts.h"
#include "install/copy_file.h"
#include "install/slots.h"
#include "kit/image.h"
#include "kit/lines.h"
#include "kit/menu.h"
#include "kit/panels.h"
#include "kit/program.h"
#include "kit/text.h"
#include "platform/services.h"
#include "setup/banner.h"
#include "setup/load_directory.h"
#include "setup/start_line.h"

namespace install {
namespace {

// PSP, then the load image: platform buffers, both fonts, the frame tile, the banner's art and
// the stack; 64 KB.
constexpr uint16_t imageParagraphs = 0x1000;

constexpr int16_t kCentre = 160;         // most panels are centred on the screen
constexpr int16_t kRightCentre = 214;    // the copy panels, right of the banner's scene
constexpr int16_t kSummaryCentre = 130;  // the summary panels on the left

// The candidates for the target drive, probed in this order (DOS drive numbers 3 to 12).
constexpr const char* kDriveLetters[10] = {"C", "D", "E", "F", "G", "H", "I", "J", "K", "L"};
constexpr uint8_t kFirstDrive = 3;
constexpr uint16_t kFewestFreeClusters = 50;  // a drive needs more than this to be offered

struct PackageFile {
  const char* name;  // as passed to DOS; it stores it in upper case
  const char* label;
  int16_t panelRow;
};
constexpr PackageFile kPackageFiles[4] = {
    {"vorna.exe", "VORNA.EXE...", 68},
    {"setvorna.exe", "SETVORNA.EXE...", 101},
    {"go.bat", "GO.BAT...", 134},
    {"readme.txt", "README.TXT...", 167},
};
constexpr int16_t kLabelBelowPanel = 9;

struct Installer {
  kit::Program& p;
  std::string programDirectory;  // where INSTALL.EXE was loaded from: "A:\", "C:\PKG"
  // Where the user started, to go back to at every end but the farewell's: the installer
  // may move to programDirectory, and changing to X:\VORNA moves drive X:'s directory.
  uint8_t userDrive = 0;
  std::string userDirectory;
  PathBuffer startDirectory{};
  PathBuffer targetPath{};

  char targetLetter() const { return targetPath[0]; }
  // targetPath := the target letter followed by `rest`.
  void setTarget(const char* rest) {
    const char letter = targetPath[0];
    targetPath.fill(0);
    targetPath[0] = letter;
    std::strncpy(&targetPath[1], rest, targetPath.size() - 2);
  }
};

void text(Installer& in, const char* s, int16_t row, int16_t centre, const uint8_t* slots) {
  kit::drawStringCentred(in.p, s, kit::kScreen, row, centre, slots);
}

// Every end but the farewell's leaves the user on the drive and in the directory they
// started from.
[[noreturn]] void end(Installer& in) {
  platform::selectDrive(in.p, in.userDrive);
  platform::changeDirectory(in.p, in.userDirectory.c_str());
  platform::exitProgram(in.p);
}

// "A:\INSTALL" typed on another drive starts the installer away from its files. When they are
// not in the current directory, the directory INSTALL.EXE came from is tried: it becomes the
// current one. True when it holds them.
bool enterProgramDirectory(Installer& in) {
  const std::string& dir = in.programDirectory;
  if (dir.size() < 3 || dir[1] != ':' || dir == platform::currentDirectory(in.p)) return false;
  platform::selectDrive(in.p, uint8_t(dir[0] - 'A'));
  if (platform::changeDirectory(in.p, dir.c_str()) != 0 ||
      platform::findFirst(in.p, "VORNA.EXE") != 0) {
    platform::selectDrive(in.p, in.userDrive);
    platform::changeDirectory(in.p, in.userDirectory.c_str());
    return false;
  }
  return true;
}

void checkPackage(Installer& in) {
  if (platform::findFirst(in.p, "VORNA.EXE") == 0 || enterProgramDirectory(in)) return;
  kit::openPanel(in.p, 54, 286, 45, 17);
  text(in, "No file VORNA.EXE.", 52, kCentre, installHighlightSlots);
  text(in, "Press any key to EXIT.", 72, kCentre, installHighlightSlots);
  platform::readKey(in.p);
  end(in);
}

void waitNotice(Installer& in) {
  kit::openPanel(in.p, 50, 126, 79, 97);
  text(in, "Please,", 87, kCentre, installSlots);
  text(in, "wait...", 107, kCentre, installSlots);
  const std::string current = platform::currentDirectory(in.p);
  std::strncpy(in.startDirectory.data(), current.c_str(), in.startDirectory.size() - 1);
}

// Every drive from C to L with more than 50 free clusters becomes an item; "C" when none has.
// freeClusters gives 0 for a drive whose sector 0 cannot be read and for an invalid one.
void scanDrives(Installer& in) {
  for (uint8_t i = 0; i < 10; ++i) {
    if (platform::freeClusters(in.p, uint8_t(kFirstDrive + i)) > kFewestFreeClusters) {
      kit::addMenuItem(in.p, kDriveLetters[i], 80, 0);
    }
  }
  if (in.p.menu.count == 0) kit::addMenuItem(in.p, kDriveLetters[0], 80, 0);
}

void chooseDrive(Installer& in) {
  kit::MenuList& menu = in.p.menu;
  const int16_t n = menu.count;
  if (n == 1) {
    in.targetPath[0] = menu.items[0].text[0];
    menu.count = 0;
    return;
  }
  for (int16_t i = 0; i < n; ++i) {
    menu.items[size_t(i)].row = 80;
    menu.items[size_t(i)].col = int16_t((335 - 30 * n) / 2 + 30 * i);
  }
  int16_t w = int16_t(30 * n + 15);
  if (w < 214) w = 214;
  kit::openPanel(in.p, 70, w, 33, int16_t((320 - w) / 2));
  text(in, "Select drive", 40, kCentre, installSlots);
  text(in, "to allocate VORNA:", 60, kCentre, installSlots);
  const int16_t chosen = kit::runMenu(in.p, 0, installSlots, installHighlightSlots, 1, 1);
  if (in.p.lastScanCode == platform::kScanEsc) end(in);
  in.targetPath[0] = menu.items[size_t(chosen)].text[0];
}

// Any letter is taken, also one naming no drive: the file error screen reports that later.
void confirmDrive(Installer& in) {
  kit::Program& p = in.p;
  kit::openPanel(p, 90, 126, 79, 97);
  text(in, "Install on", 87, kCentre, installSlots);
  text(in, "drive    : ?", 107, kCentre, installSlots);
  text(in, "ENTER", 127, kCentre, installSlots);
  text(in, "or drive.", 147, kCentre, installSlots);
  kit::drawText(p, in.targetPath.data(), 1, kit::kScreen, 107, 173, installHighlightSlots);
  platform::readKey(p);
  char answer = in.targetLetter();
  if (p.lastScanCode != platform::kScanEnter) {
    answer = char(p.lastKeyChar);
    if (answer >= 'a' && answer <= 'z') answer = char(answer - 'a' + 'A');
  }
  if (answer < 'A' || answer > 'Z') {
    kit::fillRect(p, kit::kPanelColour, 76, 120, kit::kScreen, 87, 100);
    text(in, "Invalid", 107, kCentre, installHighlightSlots);
    text(in, "drive.", 127, kCentre, installHighlightSlots);
    platform::readKey(p);
    end(in);
  }
  in.targetPath[0] = answer;
  kit::fillRect(p, kit::kPanelColour, 20, 15, kit::kScreen, 107, 173);
  kit::drawText(p, in.targetPath.data(), 1, kit::kScreen, 107, 173, installSlots);
  kit::fillRect(p, kit::kPanelColour, 36, 120, kit::kScreen, 127, 100);
  kit::addMenuItem(p, "Ok", 137, 118);
  kit::addMenuItem(p, "No", 137, 175);
  const int16_t chosen = kit::runMenu(p, 0, installSlots, installHighlightSlots, 1, 1);
  if (chosen == 1 || p.lastScanCode == platform::kScanEsc) end(in);
}

// "Directory created." is shown whether \VORNA was made now, existed, or could not be made.
void makeTargetDirectory(Installer& in) {
  in.setTarget(":\\VORNA");
  if (platform::changeDirectory(in.p, in.targetPath.data()) == 0) {
    platform::changeDirectory(in.p, in.startDirectory.data());
  } else {
    platform::makeDirectory(in.p, in.targetPath.data());
  }
  kit::openPanel(in.p, 35, 212, 0, 108);
  text(in, "Directory created.", 10, kRightCentre, installSlots);
}

void copyPackage(Installer& in) {
  kit::openPanel(in.p, 33, 212, 35, 108);
  text(in, "Copying files:", 44, kRightCentre, installHighlightSlots);
  bool first = true;  // VORNA.EXE was found at the start
  for (const PackageFile& file : kPackageFiles) {
    if (!first && platform::findFirst(in.p, file.name) != 0) continue;
    first = false;
    kit::openPanel(in.p, 33, 212, file.panelRow, 108);
    text(in, file.label, int16_t(file.panelRow + kLabelBelowPanel), kRightCentre, installSlots);
    copyFile(in.p, file.name, in.targetPath);
  }
  platform::biosWait(in.p, 3, 0);
}

// True when the start line is wanted; Esc on "Yes" ends the program.
bool askStartLine(Installer& in) {
  kit::Program& p = in.p;
  kit::openPanel(p, 50, 260, 0, 0);
  text(in, "VORNA installed in", 10, kSummaryCentre, installSlots);
  kit::drawTextCentred(p, in.targetPath.data(), 8, kit::kScreen, 30, kSummaryCentre, installSlots);
  kit::openPanel(p, 55, 260, 50, 0);
  text(in, "Use SETVORNA.EXE to", 60, kSummaryCentre, installSlots);
  text(in, "change configuration.", 80, kSummaryCentre, installSlots);
  kit::openPanel(p, 95, 260, 105, 0);
  text(in, "Include VORNA", 115, kSummaryCentre, installSlots);
  text(in, "starting command line", 135, kSummaryCentre, installSlots);
  text(in, "into AUTOEXEC.BAT ?", 155, kSummaryCentre, installSlots);
  kit::addMenuItem(p, "Yes", 175, 75);
  kit::addMenuItem(p, "No", 175, 155);
  const int16_t chosen = kit::runMenu(p, 0, installSlots, installHighlightSlots, 1, 1);
  if (chosen == 1) return false;
  if (p.lastScanCode == platform::kScanEsc) end(in);
  return true;
}

void insertAndOfferReboot(Installer& in) {
  kit::Program& p = in.p;
  in.setTarget(":\\VORNA\\VORNA 2");
  setup::insertStartLine(p, in.targetPath.data(), setup::StartLineForm::kInstaller);
  kit::openPanel(p, 100, 216, 0, 53);
  text(in, "VORNA configured", 13, kCentre, installSlots);
  text(in, "as Screen Saver", 33, kCentre, installSlots);
  text(in, "with screen blank", 53, kCentre, installSlots);
  text(in, "delay 2 min.", 73, kCentre, installSlots);
  kit::openPanel(p, 54, 216, 100, 53);
  text(in, "Reboot with VORNA?", 109, kCentre, installSlots);
  kit::addMenuItem(p, "Yes", 129, 118);
  kit::addMenuItem(p, "No", 129, 175);
  const int16_t chosen = kit::runMenu(p, 0, installSlots, installHighlightSlots, 1, 1);
  if (chosen == 0 && p.lastScanCode != platform::kScanEsc) platform::reboot(p);
}

// Leaves the user on the target drive in \VORNA; where that is no place (a letter naming no
// drive, a \VORNA that could not be made), where they started.
[[noreturn]] void farewell(Installer& in) {
  kit::Program& p = in.p;
  kit::openPanel(p, 54, 216, 100, 53);
  text(in, "Installation", 109, kCentre, installHighlightSlots);
  text(in, "complete.", 129, kCentre, installHighlightSlots);
  kit::openPanel(p, 34, 216, 154, 53);
  text(in, "Good Bye !", 161, kCentre, installSlots);
  platform::readKey(p);
  in.targetPath[8] = 0;
  const uint8_t target = uint8_t(in.targetLetter() - 'A');
  platform::selectDrive(p, target);
  if (platform::currentDrive(p) != target ||
      platform::changeDirectory(p, in.targetPath.data()) != 0) {
    end(in);
  }
  platform::exitProgram(p);
}

void installMain(kit::Program& p, const std::string& programPath) {
  Installer in{p, setup::loadDirectory(programPath), platform::currentDrive(p),
               platform::currentDirectory(p)};
  platform::setGraphicsMode(p);
  kit::loadDefaultPalette(p);
  setup::showBanner(p, setup::BannerForm::kInstaller);
  if (p.lastScanCode == platform::kScanEsc) end(in);
  kit::selectLargeFont(p);
  checkPackage(in);
  waitNotice(in);
  scanDrives(in);
  chooseDrive(in);
  confirmDrive(in);
  makeTargetDirectory(in);
  copyPackage(in);
  if (askStartLine(in)) insertAndOfferReboot(in);
  farewell(in);
}

}  // namespace

platform::ProgramEntry installProgram() {
  return {"INSTALL", imageParagraphs, [](const platform::Launch& launch) {
            platform::runOrdinaryProgram<kit::Program>(launch, [&launch](kit::Program& p) {
              p.largeFontBlock = data::installLargeFontBlock();  // before the first selection
              installMain(p, std::string(launch.path));
            });
          }};
}

}  // namespace install
