#include "saver/vorna.h"

#include <string>

#include "figures/animation.h"
#include "platform/services.h"
#include "saver/messages.h"
#include "saver/resident.h"

namespace saver {
namespace {

// The whole resident program: PSP, load image with all static data, 512-byte stack; 29 KB.
constexpr uint16_t kImageParagraphs = 1840;
constexpr uint8_t kMarkerVector = 0x64;
constexpr FarPtr kResidencyMarker{0x0016, 0x0016};
constexpr int16_t kTicksPerMinute = 1080;
constexpr uint8_t kHelpRow = 20;

static_assert(kLoadedMessage[kLoadedMessageDelayAt] == '2');

// No valid delay: the animation at once in the foreground, then the help text.
[[noreturn]] void showDemonstrationAndHelp(platform::Process& p, ResidentSegments r) {
  figures::Settings settings{};
  figures::runAnimation(p, settings, 0, animationStorage(r.data));
  platform::setTextMode(p);
  platform::setCursor(p, platform::getVideoMode(p).page, kHelpRow, 0);
  platform::displayString(p, kHelpMessage);
  platform::terminate(p, 0);
}

[[noreturn]] void install(platform::Process& p, ResidentSegments r, uint8_t delay) {
  machine::Memory& mem = p.m.memory();
  // Only the offset is looked at: any segment with offset 0016h counts as the mark.
  if (platform::getVector(p, kMarkerVector).offset == kResidencyMarker.offset) {
    platform::displayString(p, kAlreadyLoadedMessage);
    platform::terminate(p, 0);
  }
  platform::setVector(p, kMarkerVector, kResidencyMarker);
  probeTimerFrame(p, r.code);
  mem.writeFar(r.inData(ds::kPreviousTickVector), platform::getVector(p, 0x1C));
  mem.writeFar(r.inCode(cs::kPreviousKeyboardVector), platform::getVector(p, 0x09));
  mem.writeFar(r.inCode(cs::kPreviousDiskVector), platform::getVector(p, 0x13));
  // The threshold is in place before the tick handler is: a tick between the two would
  // otherwise meet a threshold of 0 and start the tubes during the installation.
  mem.write16(r.inData(ds::kActivationThreshold), uint16_t(int16_t(delay * kTicksPerMinute)));
  placeHandlers(p.m, r.code);
  platform::setVector(p, 0x1C, r.inCode(cs::kTickHandler));
  platform::setVector(p, 0x09, r.inCode(cs::kKeyboardHandler));
  platform::setVector(p, 0x13, r.inCode(cs::kDiskHandler));

  std::string loaded(kLoadedMessage);
  loaded[kLoadedMessageDelayAt] = char('0' + delay);  // the digit as typed
  platform::displayString(p, loaded);
  platform::terminateResident(p, mem.read16(r.inData(ds::kResidentSize)));
}

void vornaMain(machine::ProgramLaunch& launch) {
  platform::Process p{launch};
  const ResidentSegments r = startUp(p);
  const uint8_t delay = delayDigitValue(p.m.memory(), r);
  if (delay < 1 || delay > 9) showDemonstrationAndHelp(p, r);
  install(p, r, delay);
}

}  // namespace

machine::ProgramInfo vornaProgram() {
  return {"VORNA", kImageParagraphs, vornaMain};
}

}  // namespace saver
