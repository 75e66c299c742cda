// REGLOOP N | /K: the interrupted program of the register test. It holds every 32-bit general
// register, DS, ES, FS, GS and the flags (carry, parity, auxiliary, sign, direction, overflow
// and interrupt set) at known values and halts; after each interrupt it compares them all and
// halts again, until ACTTEST (whose count of activations vector 65h points at) has activated N
// times, or 2,000 interrupts have passed. With /K, under a saver that keeps no count for it
// (VORNA.EXE), it goes on until a key waits in the BIOS keyboard buffer (the keys that end the
// saver's activations never get there); it reads that key. Its text screen (a pattern in all
// 4000 bytes) and cursor are compared too. REGLOOP.TXT gets "activations A interrupts I
// mismatches M screen S" (A 0 with /K; S 1 when text and cursor came back as they were) and,
// for the first mismatch, the register and the value found.
#include "dos/rig/args.h"
#include "dos/rig/report.h"

namespace {

struct Snapshot {  // as the loop pushes it, lowest address first
  uint16_t gs, fs, es, ds;
  uint32_t edi, esi, ebp, esp, ebx, edx, ecx, eax;
  uint16_t flags;
} __attribute__((packed));

constexpr uint16_t kFlags = 0x0E97;  // OF DF IF SF AF PF CF and bit 1
constexpr uint16_t kEs = 0x5678, kFs = 0x1234, kGs = 0x4321;
constexpr uint32_t kEax = 0x11112222, kEbx = 0x33334444, kEcx = 0x55556666, kEdx = 0x77778888,
                   kEsi = 0x9999AAAA, kEdi = 0xBBBBCCCC, kEbp = 0xDDDDEEEE;
constexpr uint32_t kMaxInterrupts = 2000;

struct Run {
  uint32_t wanted = 0;
  uint16_t countSegment = 0, countOffset = 0;
  uint32_t interrupts = 0, mismatches = 0;
  const char* firstWhat = nullptr;
  uint32_t firstValue = 0;
  uint16_t activations = 0;
  bool untilKey = false;
};
Run run;

}  // namespace

extern "C" {
uint32_t regloopCallerEsp;
int regloopCheck(const Snapshot& s);
void regloopSpin();
}

// Called by the loop after each interrupt with what the registers held; nonzero ends it.
int regloopCheck(const Snapshot& s) {
  ++run.interrupts;
  const struct {
    const char* what;
    uint32_t found, wanted;
  } checks[] = {
      {"EAX", s.eax, kEax},
      {"EBX", s.ebx, kEbx},
      {"ECX", s.ecx, kEcx},
      {"EDX", s.edx, kEdx},
      {"ESI", s.esi, kEsi},
      {"EDI", s.edi, kEdi},
      {"EBP", s.ebp, kEbp},
      {"ESP", s.esp, regloopCallerEsp - 2},  // the flags word was pushed first
      {"DS", s.ds, dos::dataSegment()},
      {"ES", s.es, kEs},
      {"FS", s.fs, kFs},
      {"GS", s.gs, kGs},
      {"FLAGS", s.flags, kFlags},
  };
  for (const auto& c : checks) {
    if (c.found == c.wanted) continue;
    if (run.mismatches++ == 0) {
      run.firstWhat = c.what;
      run.firstValue = c.found;
    }
  }
  if (run.untilKey) return dos::peek16(0x40, 0x1A) != dos::peek16(0x40, 0x1C);  // head, tail
  run.activations = dos::peek16(run.countSegment, run.countOffset);
  return run.activations >= run.wanted || run.interrupts >= kMaxInterrupts;
}

asm(".pushsection .text.regloopSpin, \"ax\", @progbits\n"
    "  .globl regloopSpin\n"
    "regloopSpin:\n"
    "  pushal\n"
    "  pushw %ds\n"
    "  pushw %es\n"
    "  pushw %fs\n"
    "  pushw %gs\n"
    "  movl %esp, regloopCallerEsp\n"
    "1:\n"
    "  movw $0x5678, %ax\n"
    "  movw %ax, %es\n"
    "  movw $0x1234, %ax\n"
    "  movw %ax, %fs\n"
    "  movw $0x4321, %ax\n"
    "  movw %ax, %gs\n"
    "  movl $0x11112222, %eax\n"
    "  movl $0x33334444, %ebx\n"
    "  movl $0x55556666, %ecx\n"
    "  movl $0x77778888, %edx\n"
    "  movl $0x9999AAAA, %esi\n"
    "  movl $0xBBBBCCCC, %edi\n"
    "  movl $0xDDDDEEEE, %ebp\n"
    "  pushw $0x0E97\n"
    "  popfw\n"
    "  hlt\n"
    "  pushfw\n"
    "  pushal\n"
    "  pushw %ds\n"
    "  pushw %es\n"
    "  pushw %fs\n"
    "  pushw %gs\n"
    "  cld\n"
    "  movw %cs:__dos_data_segment, %ax\n"
    "  movw %ax, %ds\n"
    "  movw %ax, %es\n"
    "  movzwl %sp, %eax\n"
    "  pushl %eax\n"
    "  calll regloopCheck\n"
    "  addl $46, %esp\n"  // the argument and the snapshot
    "  testl %eax, %eax\n"
    "  jz 1b\n"
    "  movl regloopCallerEsp, %esp\n"
    "  popw %gs\n"
    "  popw %fs\n"
    "  popw %es\n"
    "  popw %ds\n"
    "  popal\n"
    "  retl\n"
    ".popsection\n");

extern "C" int dosMain(uint16_t psp) {
  const rig::Words w = rig::splitTail(dos::commandTail(psp));
  run.untilKey = w.count == 1 && w.word[0][0] == '/' && w.word[0][1] == 'K' && !w.word[0][2];
  if (w.count != 1 ||
      (!run.untilKey && (!rig::parseDecimal(w.word[0], run.wanted) || run.wanted == 0))) {
    dos::printString(
        "usage: REGLOOP N | /K   (until ACTTEST has activated N times, or a key)\r\n$");
    return 2;
  }
  const uint32_t count = run.untilKey ? 0 : dos::getVector(0x65);
  if (count == 0 && !run.untilKey) {
    dos::printString("REGLOOP: ACTTEST is not loaded\r\n$");
    return 1;
  }
  run.countSegment = uint16_t(count >> 16);
  run.countOffset = uint16_t(count);
  for (uint16_t i = 0; i < 4000; ++i)
    dos::poke(0xB800, i, uint8_t(i % 2 ? 0x1E : 'A' + i / 2 % 26));
  dos::Regs cursor;
  cursor.ax = 0x0200;
  cursor.dx = 0x0703;
  dos::interrupt<0x10>(cursor);
  const uint16_t before = run.untilKey ? 0 : dos::peek16(run.countSegment, run.countOffset);
  run.wanted += before;
  regloopSpin();
  if (run.untilKey) {
    dos::Regs key;
    key.ax = 0x0000;
    dos::interrupt<0x16>(key);
  }
  bool screenKept = true;
  for (uint16_t i = 0; i < 4000; ++i) {
    screenKept = screenKept && dos::peek(0xB800, i) == uint8_t(i % 2 ? 0x1E : 'A' + i / 2 % 26);
  }
  cursor = {};
  cursor.ax = 0x0300;
  dos::interrupt<0x10>(cursor);
  screenKept = screenKept && cursor.dx == 0x0703;
  rig::Report r;
  r.add("activations ");
  r.addNumber(uint32_t(run.activations - before));
  r.add(" interrupts ");
  r.addNumber(run.interrupts);
  r.add(" mismatches ");
  r.addNumber(run.mismatches);
  r.add(" screen ");
  r.addNumber(screenKept ? 1 : 0);
  if (run.firstWhat) {
    r.add(" first ");
    r.add(run.firstWhat);
    r.add(" ");
    r.addHex(run.firstValue, 8);
  }
  r.add("\r\n");
  return r.writeTo("REGLOOP.TXT") ? 0 : 1;
}
