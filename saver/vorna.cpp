#include "saver/vorna.h"

#include <string>

#include "figures/animation.h"
#include "platform/services.h"
#include "saver/messages.h"
#include "saver/saver_state.h"

namespace saver {
namespace {

// The whole resident program: PSP, load image with all static data, 512-byte stack; 29 KB.
constexpr uint16_t imageParagraphs = 1840;
constexpr uint8_t markerVector = 0x64;
constexpr FarPtr residencyMarker{0x0016, 0x0016};
constexpr int16_t ticksPerMinute = 1080;
constexpr uint8_t helpRow = 20;

static_assert(loadedMessage[loadedMessageDelayAt] == '2');

// No valid delay: the animation at once in the foreground, then the help text.
[[noreturn]] void showDemonstrationAndHelp(SaverState& s) {
  platform::Process& p = s.p;
  figures::runAnimation(p, s.settings, 0, s.animation);
  platform::setTextMode(p);
  platform::setCursor(p, platform::getVideoMode(p).page, helpRow, 0);
  platform::displayString(p, helpMessage);
  platform::terminate(p, 0);
}

[[noreturn]] void install(SaverState& s, uint8_t delay) {
  platform::Process& p = s.p;
  // Only the offset is looked at: any segment with offset 0016h counts as the mark.
  if (platform::getVector(p, markerVector).offset == residencyMarker.offset) {
    platform::displayString(p, alreadyLoadedMessage);
    platform::terminate(p, 0);
  }
  platform::setVector(p, markerVector, residencyMarker);
  s.previousTickVector = platform::getVector(p, 0x1C);
  s.previousKeyboardVector = platform::getVector(p, 0x09);
  s.previousDiskVector = platform::getVector(p, 0x13);
  // The idle-detection handlers are pointed at INT 1Ch, 09h and 13h here once they exist.

  std::string loaded(loadedMessage);
  loaded[loadedMessageDelayAt] = char('0' + delay);  // the digit as typed
  s.activationThreshold = int16_t(delay * ticksPerMinute);
  platform::displayString(p, loaded);
  platform::terminateResident(p, s.residentSize);
}

void vornaMain(machine::ProgramLaunch& launch) {
  SaverState s{launch};
  startUp(s);
  const uint8_t delay = delayDigitValue(s);
  if (delay < 1 || delay > 9) showDemonstrationAndHelp(s);
  install(s, delay);
}

}  // namespace

machine::ProgramInfo vornaProgram() {
  return {"VORNA", imageParagraphs, vornaMain};
}

}  // namespace saver
