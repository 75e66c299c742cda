// POLLKEY N HHHH… : stays resident and counts the program's looks for a key (BIOS keyboard
// status, INT 16h function 01h or 11h) that find the keyboard buffer empty; at the Nth it puts
// the keys HHHH (scan code and character: 3920 is Space, 1C0D Enter; up to 15, what the
// buffer holds) into the buffer, so that very look sees the first and the reads after it the
// others. A key for a program that polls rather than waits: the setup's banner, whose first
// look comes at its first stamp, as a key typed ahead finds it in vornapc, and the installer's,
// which looks only once its picture is complete and after eight looks that drop early keys.
#include "dos/rig/args.h"
#include "dos/rig/key_buffer.h"
#include "dos/runtime/hook.h"

VPC_DOS_HOOK(pollkeyEntry, pollkeyKeyboardCall);

namespace {

constexpr int kMaxKeys = 15;

struct Resident {
  uint32_t at = 0;
  uint32_t looks = 0;
  uint16_t keys[kMaxKeys] = {};
  int count = 0;
};
Resident resident;

}  // namespace

extern "C" int pollkeyKeyboardCall(dos::HookFrame& f) {
  if ((f.ah() != 0x01 && f.ah() != 0x11) || !rig::keyBufferEmpty()) return 1;
  if (++resident.looks == resident.at) {
    for (int i = 0; i < resident.count; ++i) rig::stuffKey(resident.keys[i]);
  }
  return 1;
}

extern "C" int dosMain(uint16_t psp) {
  const rig::Words w = rig::splitTail(dos::commandTail(psp));
  bool good = w.count >= 2 && w.count <= kMaxKeys + 1 &&
              rig::parseDecimal(w.word[0], resident.at) && resident.at != 0;
  for (int i = 1; good && i < w.count; ++i) good = rig::parseHex16(w.word[i], resident.keys[i - 1]);
  if (!good) {
    dos::printString("usage: POLLKEY N HHHH...   (up to 15 keys at the Nth look for one)\r\n$");
    return 2;
  }
  resident.count = w.count - 1;
  dos::writeCode32(pollkeyEntry_previous, dos::getVector(0x16));
  dos::setVector(0x16, dos::farPointer(dos::codeSegment(),
                                       uint16_t(reinterpret_cast<uintptr_t>(pollkeyEntry))));
  dos::keepResident(dos::residentParagraphs(psp), 0);
}
