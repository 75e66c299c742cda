#include "saver/vorna.h"

#include "figures/animation.h"
#include "platform/services.h"
#include "saver/messages.h"
#include "saver/resident.h"

namespace saver {
namespace {

// The whole resident program: PSP, load image with all static data, 512-byte stack; 29 KB.
constexpr uint16_t kImageParagraphs = 1840;
constexpr uint8_t kHelpRow = 20;

// No valid delay: the animation at once in the foreground, then the help text.
[[noreturn]] void showDemonstrationAndHelp(platform::Process& p, ResidentSegments r) {
  figures::Settings settings{};
  figures::runAnimation(p, settings, 0, animationStorage(r.data));
  platform::setTextMode(p);
  platform::setCursor(p, platform::getVideoMode(p).page, kHelpRow, 0);
  platform::displayString(p, kHelpMessage);
  platform::terminate(p, 0);
}

void vornaMain(const platform::Launch& launch) {
  platform::Process p{launch};
  const ResidentSegments r = startUp(p);
  const uint8_t delay = delayDigitValue(p, r);
  if (delay < 1 || delay > 9) showDemonstrationAndHelp(p, r);
  // Only the offset is looked at: any segment with offset 0016h counts as the mark.
  if (platform::getVector(p, kMarkerVector).offset == kResidencyMarker.offset) {
    platform::displayString(p, kAlreadyLoadedMessage);
    platform::terminate(p, 0);
  }
  installResident(p, r, delay);
}

}  // namespace

platform::ProgramEntry vornaProgram() {
  return {"VORNA", kImageParagraphs, vornaMain};
}

}  // namespace saver
