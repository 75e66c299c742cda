#include "saver/vorna.h"

#include <string>

#include "figures/animation.h"
#include "platform/services.h"
#include "saver/messages.h"
#include "saver/resident.h"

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
[[noreturn]] void showDemonstrationAndHelp(platform::Process& p, ResidentSegments r) {
  figures::Settings settings{};
  figures::runAnimation(p, settings, 0, animationStorage(r.data));
  platform::setTextMode(p);
  platform::setCursor(p, platform::getVideoMode(p).page, helpRow, 0);
  platform::displayString(p, helpMessage);
  platform::terminate(p, 0);
}

[[noreturn]] void install(platform::Process& p, ResidentSegments r, uint8_t delay) {
  machine::Memory& mem = p.m.memory();
  // Only the offset is looked at: any segment with offset 0016h counts as the mark.
  if (platform::getVector(p, markerVector).offset == residencyMarker.offset) {
    platform::displayString(p, alreadyLoadedMessage);
    platform::terminate(p, 0);
  }
  platform::setVector(p, markerVector, residencyMarker);
  mem.writeFar(r.inData(ds::previousTickVector), platform::getVector(p, 0x1C));
  mem.writeFar(r.inCode(cs::previousKeyboardVector), platform::getVector(p, 0x09));
  mem.writeFar(r.inCode(cs::previousDiskVector), platform::getVector(p, 0x13));
  // The threshold is in place before the tick handler is: a tick between the two would
  // otherwise meet a threshold of 0 and start the tubes during the installation.
  mem.write16(r.inData(ds::activationThreshold), uint16_t(int16_t(delay * ticksPerMinute)));
  placeHandlers(p.m, r.code);
  platform::setVector(p, 0x1C, r.inCode(cs::tickHandler));
  platform::setVector(p, 0x09, r.inCode(cs::keyboardHandler));
  platform::setVector(p, 0x13, r.inCode(cs::diskHandler));

  std::string loaded(loadedMessage);
  loaded[loadedMessageDelayAt] = char('0' + delay);  // the digit as typed
  platform::displayString(p, loaded);
  platform::terminateResident(p, mem.read16(r.inData(ds::residentSize)));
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
  return {"VORNA", imageParagraphs, vornaMain};
}

}  // namespace saver
