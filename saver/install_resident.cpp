// The installation on vornapc: the handlers are code the machine runs at addresses in the
// saver's code segment.
#include <string>

#include "machine/machine.h"
#include "platform/services.h"
#include "saver/messages.h"
#include "saver/resident.h"

namespace saver {
namespace {
constexpr int16_t kTicksPerMinute = 1080;
static_assert(kLoadedMessage[kLoadedMessageDelayAt] == '2');
}  // namespace

void installResident(platform::Process& p, ResidentSegments r, uint8_t delay) {
  platform::Target& mem = p.pc;
  platform::setVector(p, kMarkerVector, kResidencyMarker);
  probeTimerFrame(p, r.code);
  mem.writeFar(r.inData(ds::kPreviousTickVector), platform::getVector(p, 0x1C));
  mem.writeFar(r.inCode(cs::kPreviousKeyboardVector), platform::getVector(p, 0x09));
  mem.writeFar(r.inCode(cs::kPreviousDiskVector), platform::getVector(p, 0x13));
  // The threshold is in place before the tick handler is: a tick between the two would
  // otherwise meet a threshold of 0 and start the tubes during the installation.
  mem.write16(r.inData(ds::kActivationThreshold), uint16_t(int16_t(delay * kTicksPerMinute)));
  placeHandlers(p.pc.machine(), r.code);
  platform::setVector(p, 0x1C, r.inCode(cs::kTickHandler));
  platform::setVector(p, 0x09, r.inCode(cs::kKeyboardHandler));
  platform::setVector(p, 0x13, r.inCode(cs::kDiskHandler));

  std::string loaded(kLoadedMessage);
  loaded[kLoadedMessageDelayAt] = char('0' + delay);  // the digit as typed
  platform::displayString(p, loaded);
  platform::terminateResident(p, mem.read16(r.inData(ds::kResidentSize)));
}

}  // namespace saver
