// FEEDKEY HHHH… : stays resident and hands the program its keys one at a time, each only when
// it waits for one: at every BIOS keyboard read (INT 16h function 00h or 10h) that finds the
// buffer empty it puts the next key of its list (scan code and character: 5000 is Down, 1C0D
// Enter; up to 25, what a command line holds) into the buffer, so that read returns it. Keys typed
// ahead are read first; a look for a key (function 01h) or a drop of early keys never sees one, as
// in a vornapc script that types each key after an idle. After the last key it does nothing. Loaded
// before DUMPKEY /N, the dump of a wait comes first, then the key.
#include "dos/rig/args.h"
#include "dos/rig/key_buffer.h"
#include "dos/runtime/hook.h"

VPC_DOS_HOOK(feedkeyEntry, feedkeyKeyboardCall);

namespace {

constexpr int kMaxKeys = 25;

struct Resident {
  uint16_t keys[kMaxKeys] = {};
  int count = 0;
  int next = 0;
};
Resident resident;

}  // namespace

extern "C" int feedkeyKeyboardCall(dos::HookFrame& f) {
  if ((f.ah() != 0x00 && f.ah() != 0x10) || !rig::keyBufferEmpty() ||
      resident.next == resident.count)
    return 1;
  rig::stuffKey(resident.keys[resident.next++]);
  return 1;  // the BIOS reads it
}

extern "C" int dosMain(uint16_t psp) {
  const rig::Words w = rig::splitTail(dos::commandTail(psp));
  bool good = w.count >= 1 && w.count <= kMaxKeys;
  for (int i = 0; good && i < w.count; ++i) good = rig::parseHex16(w.word[i], resident.keys[i]);
  if (!good) {
    dos::printString("usage: FEEDKEY HHHH...   (up to 25 keys, one at each wait for a key)\r\n$");
    return 2;
  }
  resident.count = w.count;
  dos::writeCode32(feedkeyEntry_previous, dos::getVector(0x16));
  dos::setVector(0x16, dos::farPointer(dos::codeSegment(),
                                       uint16_t(reinterpret_cast<uintptr_t>(feedkeyEntry))));
  dos::keepResident(dos::residentParagraphs(psp), 0);
}
