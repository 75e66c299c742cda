// DUMPKEY [/K:HHHH] [/P | /N] N… : stays resident and counts the program waits for a key: calls of
// BIOS keyboard read (INT 16h function 00h or 10h) that find the keyboard buffer empty. At
// each wait numbered N (up to eight of them, counted from the start of DUMPKEY) it writes
// DUMPn.DMP into the directory that was current when DUMPKEY started, in vornapc's dump
// format, and then presses a key (puts it into the BIOS buffer, so the read returns it): Space
// unless /K: gives one as scan code and character (/K:1C0D is Enter). /P presses it at every
// wait, with or without a dump (then no N is needed); /N presses none (keys then come from
// elsewhere: the keyboard, through the X server). The file is written
// with DOS calls from inside INT 16h: sound for DOSBox's DOS, which a test runs it on, not
// for a DOS whose keyboard reads may be inside DOS itself.
#include "dos/rig/args.h"
#include "dos/rig/key_buffer.h"
#include "dos/runtime/hook.h"

VPC_DOS_HOOK(dumpkeyEntry, dumpkeyKeyboardCall);

namespace {

constexpr int kMaxDumps = 8;

// The resident helper's whole state, in its data group.
struct Resident {
  uint32_t dumpAt[kMaxDumps] = {};
  int dumps = 0;
  uint32_t waits = 0;
  uint16_t key = 0x3920;  // Space
  bool pressAtEveryWait = false;
  bool pressNone = false;
  char path[80] = {};  // "X:\DIR\", then the file's name is put behind it
  uint8_t pathLength = 0;
  uint8_t dac[768] = {};
};
Resident resident;

void putName(uint32_t wait) {
  char digits[11];
  int n = 0;
  do {
    digits[n++] = char('0' + wait % 10);
    wait /= 10;
  } while (wait != 0);
  char* p = resident.path + resident.pathLength;
  for (const char* s = "DUMP"; *s; ++s) *p++ = *s;
  while (n > 0) *p++ = digits[--n];
  for (const char* s = ".DMP"; *s; ++s) *p++ = *s;
  *p = 0;
}

// VPCDUMP1, mode, page, cursor row and column, A000:0000 (64,000 bytes), the DAC (768 bytes
// of 6-bit r, g, b), B800:0000 (4,000 bytes).
void writeDump(uint32_t wait) {
  dos::Regs r;
  r.ax = 0x0F00;
  dos::interrupt<0x10>(r);
  const uint8_t mode = r.al(), page = uint8_t(r.bx >> 8);
  r = {};
  r.ax = 0x0300;
  r.bx = uint16_t(page << 8);
  dos::interrupt<0x10>(r);
  const uint8_t header[12] = {
      'V', 'P', 'C', 'D', 'U', 'M', 'P', '1', mode, page, uint8_t(r.dx >> 8), uint8_t(r.dx)};
  dos::outPort(0x3C7, 0);
  for (uint8_t& component : resident.dac) component = dos::inPort(0x3C9);

  putName(wait);
  const int file = dos::createFile(resident.path);
  if (file < 0) return;
  const uint16_t ds = dos::dataSegment();
  dos::writeFile(file, ds, uint16_t(reinterpret_cast<uintptr_t>(header)), sizeof header);
  dos::writeFile(file, 0xA000, 0, 64000);
  dos::writeFile(file, ds, uint16_t(reinterpret_cast<uintptr_t>(resident.dac)), 768);
  dos::writeFile(file, 0xB800, 0, 4000);
  dos::closeFile(file);
}

void rememberCurrentDirectory() {
  dos::Regs r;
  r.ax = 0x1900;
  dos::interrupt<0x21>(r);
  resident.path[0] = char('A' + r.al());
  resident.path[1] = ':';
  resident.path[2] = '\\';
  r = {};
  r.ax = 0x4700;
  r.dx = 0;  // the current drive
  r.si = uint16_t(reinterpret_cast<uintptr_t>(resident.path + 3));
  dos::interrupt<0x21>(r);
  uint8_t n = 3;
  while (n < 64 && resident.path[n] != 0) ++n;
  if (n > 3) resident.path[n++] = '\\';
  resident.pathLength = n;
}

}  // namespace

extern "C" int dumpkeyKeyboardCall(dos::HookFrame& f) {
  if ((f.ah() != 0x00 && f.ah() != 0x10) || !rig::keyBufferEmpty()) return 1;
  ++resident.waits;
  bool pressed = false;
  for (int i = 0; i < resident.dumps; ++i) {
    if (resident.dumpAt[i] == resident.waits) {
      writeDump(resident.waits);
      if (!resident.pressNone) rig::stuffKey(resident.key);
      pressed = true;
    }
  }
  if (resident.pressAtEveryWait && !pressed) rig::stuffKey(resident.key);
  return 1;  // the BIOS reads the key
}

extern "C" int dosMain(uint16_t psp) {
  const rig::Words w = rig::splitTail(dos::commandTail(psp));
  for (int i = 0; i < w.count; ++i) {
    const char* word = w.word[i];
    uint32_t n = 0;
    if ((word[0] == '/' && (word[1] == 'K' || word[1] == 'k') && word[2] == ':' &&
         rig::parseHex16(word + 3, resident.key) && word[7] == 0)) {
      continue;
    }
    if (word[0] == '/' && (word[1] == 'P' || word[1] == 'p') && word[2] == 0) {
      resident.pressAtEveryWait = true;
      continue;
    }
    if (word[0] == '/' && (word[1] == 'N' || word[1] == 'n') && word[2] == 0) {
      resident.pressNone = true;
      continue;
    }
    if (!rig::parseDecimal(word, n) || n == 0 || resident.dumps == kMaxDumps) {
      dos::printString(
          "usage: DUMPKEY [/K:HHHH] [/P | /N] N...   (a dump at the Nth wait for a key, "
          "up to 8)\r\n$");
      return 2;
    }
    resident.dumpAt[resident.dumps++] = n;
  }
  if (resident.dumps == 0 && !resident.pressAtEveryWait) {
    dos::printString(
        "usage: DUMPKEY [/K:HHHH] [/P | /N] N...   (a dump at the Nth wait for a key, "
        "up to 8)\r\n$");
    return 2;
  }
  rememberCurrentDirectory();
  dos::writeCode32(dumpkeyEntry_previous, dos::getVector(0x16));
  dos::setVector(0x16, dos::farPointer(dos::codeSegment(),
                                       uint16_t(reinterpret_cast<uintptr_t>(dumpkeyEntry))));
  dos::keepResident(dos::residentParagraphs(psp), 0);
}
