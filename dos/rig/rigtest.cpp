// RIGTEST: proves the DOS toolchain and the test rig (tests/dos/rig_test.cpp runs it in
// DOSBox). It writes RIGTEST.TXT with what the runtime did (a static constructor, zeroed bss,
// 64-bit division, an overlapping move, two far constants read through FS, the heap, the time
// of day twice, the keys it read), draws a
// pattern in mode 13h and waits for a key, writes a text screen and waits again; the dumps
// DUMPKEY takes at those waits show both screens.
// RIGTEST PIT instead writes the largest count timer channel 0 shows over two ticks; RIGTEST
// POLL how many looks for a key it took until one came, and the keys then in the buffer.
#include <array>
#include <new>
#include <string>

#include "dos/runtime/far.h"
#include "dos/runtime/services.h"

namespace {

struct Constructed {
  Constructed() : value(initialValue) {}
  static volatile uint16_t initialValue;
  uint16_t value;
};
volatile uint16_t Constructed::initialValue = 0x1234;  // read at run time: a dynamic initializer
Constructed constructed;
}  // namespace
// Not static: nothing may assume it is still zero but the start-up code's clearing.
extern "C" {
uint32_t rigtestZeroed[64];
}
namespace {

// A line of the report, built in a fixed buffer.
struct Report {
  char text[512] = {};
  uint16_t length = 0;

  void add(const char* s) {
    while (*s && length < sizeof text - 1) text[length++] = *s++;
  }
  void addNumber(uint64_t n) {
    char digits[21];
    int k = 0;
    do {
      digits[k++] = char('0' + n % 10);  // 64-bit division and remainder
      n /= 10;
    } while (n != 0);
    while (k > 0) text[length++] = digits[--k];
  }
  void addHex(uint16_t n) {
    for (int shift = 12; shift >= 0; shift -= 4)
      text[length++] = "0123456789ABCDEF"[(n >> shift) & 15];
  }
};

// Far constants, larger together than a segment with the data group: read through FS.
constexpr std::array<uint8_t, 40000> largeTable() {
  std::array<uint8_t, 40000> t{};
  for (uint32_t i = 0; i < t.size(); ++i) t[i] = uint8_t(i * 7);
  return t;
}
[[VPC_DOS_FAR_CONSTANT(rigLarge)]] constexpr std::array<uint8_t, 40000> kFarLarge = largeTable();
[[VPC_DOS_FAR_CONSTANT(rigText)]] constexpr char kFarText[] = "far text";

uint8_t readFar(const void* constant, uint16_t index) {
  const dos::SegmentOffset at = dos::whereIs(constant);
  asm volatile("movw %0, %%fs" : : "r"(at.segment));
  return *reinterpret_cast<volatile __seg_fs uint8_t*>(uint16_t(at.offset + index));
}

uint32_t timeOfDay() {
  dos::Regs r;
  r.ax = 0x0000;
  dos::interrupt<0x1A>(r);
  return uint32_t{r.cx} << 16 | r.dx;
}

uint16_t readKey() {
  dos::Regs r;
  r.ax = 0x0000;
  dos::interrupt<0x16>(r);
  return r.ax;
}

void setMode(uint8_t mode) {
  dos::Regs r;
  r.ax = mode;
  dos::interrupt<0x10>(r);
}

void setCursor(uint8_t row, uint8_t column) {
  dos::Regs r;
  r.ax = 0x0200;
  r.dx = uint16_t(row << 8 | column);
  dos::interrupt<0x10>(r);
}

void writeReport(const Report& report) {
  const int file = dos::createFile("RIGTEST.TXT");
  if (file < 0) return;
  dos::writeFile(file, dos::dataSegment(), uint16_t(reinterpret_cast<uintptr_t>(report.text)),
                 report.length);
  dos::closeFile(file);
}

// The frame: every pixel (row, column) gets (row + 2 × column) & FFh, through a far pointer.
void drawPattern() {
  asm volatile("movw %0, %%fs" : : "r"(uint16_t{0xA000}));
  auto* screen = reinterpret_cast<__seg_fs uint8_t*>(0);
  for (uint16_t row = 0; row < 200; ++row)
    for (uint16_t column = 0; column < 320; ++column)
      screen[row * 320u + column] = uint8_t(row + 2 * column);
  dos::outPort(0x3C8, 7);  // DAC entry 7: 10h, 20h, 30h
  dos::outPort(0x3C9, 0x10);
  dos::outPort(0x3C9, 0x20);
  dos::outPort(0x3C9, 0x30);
}

void writeText() {
  static const char kText[] = "RIG TEXT";
  asm volatile("movw %0, %%gs" : : "r"(uint16_t{0xB800}));
  auto* text = reinterpret_cast<__seg_gs uint8_t*>(0);
  for (uint16_t i = 0; kText[i]; ++i) {
    text[(5 * 80 + 10 + i) * 2] = uint8_t(kText[i]);
    text[(5 * 80 + 10 + i) * 2 + 1] = 0x1E;
  }
}

void timerReport() {
  // The counter runs down once a tick from the divisor: its largest value shows the rate.
  Report report;
  const uint16_t start = dos::peek16(0x40, 0x6C);
  uint16_t largest = 0;
  while (uint16_t(dos::peek16(0x40, 0x6C) - start) < 3) {
    dos::outPort(0x43, 0x00);
    const uint8_t low = dos::inPort(0x40);
    const uint16_t count = uint16_t(low | dos::inPort(0x40) << 8);
    if (count > largest) largest = count;
  }
  report.add("largest count ");
  report.addNumber(largest);
  report.add("\r\n");
  writeReport(report);
}

// Looks for a key (INT 16h function 01h) until one is there, then reads it and every key
// after it in the buffer: how many looks it took, and the keys.
void pollReport() {
  Report report;
  uint32_t looks = 0;
  for (;;) {
    ++looks;
    dos::Regs r;
    r.ax = 0x0100;
    dos::interrupt<0x16>(r);
    if ((r.flags & 0x40) == 0) break;  // ZF clear: a key waits
  }
  report.add("looks ");
  report.addNumber(looks);
  report.add(" keys");
  while (dos::peek16(0x40, 0x1A) != dos::peek16(0x40, 0x1C)) {
    report.add(" ");
    report.addHex(readKey());
  }
  report.add("\r\n");
  writeReport(report);
}

}  // namespace

extern "C" int dosMain(uint16_t psp) {
  const dos::CommandTail tail = dos::commandTail(psp);
  if (tail.length >= 4 && tail.text[1] == 'P' && tail.text[2] == 'I' && tail.text[3] == 'T') {
    timerReport();
    return 0;
  }
  if (tail.length >= 5 && tail.text[1] == 'P' && tail.text[2] == 'O' && tail.text[3] == 'L' &&
      tail.text[4] == 'L') {
    pollReport();
    return 0;
  }
  Report report;
  report.add("constructor ");
  report.addHex(constructed.value);
  bool clear = true;
  for (const uint32_t z : rigtestZeroed) clear = clear && z == 0;
  report.add(clear ? " bss zero" : " bss NOT zero");
  report.add(" division ");
  volatile uint64_t big = 0x123456789ABCDEF0ull;
  volatile uint64_t by = 1000003;
  report.addNumber(big / by);
  report.add(" ");
  report.addNumber(big % by);
  char moved[] = "abcdefgh";
  __builtin_memmove(moved + 2, moved, 5);
  report.add(" move ");
  report.add(moved);
  report.add(" far ");
  for (uint16_t i = 0; i < sizeof kFarText - 1; ++i) {
    const char c[2] = {char(readFar(kFarText, i)), 0};
    report.add(c);
  }
  report.add(" ");
  report.addHex(uint16_t(readFar(kFarLarge.data(), 1) << 8 | readFar(kFarLarge.data(), 39999)));
  report.add(dos::whereIs(kFarText).segment < dos::dataSegment() ? " below" : " ABOVE");
  // The heap: a string grown through several blocks, and two freed neighbours merged into
  // one that a larger request gets again.
  std::string grown(4, 'h');
  for (char c = '0'; c <= '9'; ++c) grown.append(30, c);
  report.add(" heap ");
  report.addNumber(grown.size());
  const char ends[3] = {grown[3], grown[303], 0};
  report.add(" ");
  report.add(ends);
  void* first = ::operator new(1000);
  void* second = ::operator new(1000);
  ::operator delete(first);
  ::operator delete(second);
  void* both = ::operator new(2000);
  report.add(both == first ? " merged" : " NOT merged");
  ::operator delete(both);
  report.add(" time ");
  report.addNumber(timeOfDay());
  report.add(" ");
  report.addNumber(timeOfDay());
  writeReport(report);  // in case a key never comes

  setMode(0x13);
  drawPattern();
  report.add(" keys ");
  report.addHex(readKey());  // one typed ahead by KEYS
  report.add(" ");
  report.addHex(readKey());  // the first wait: DUMPKEY's dump, then its key
  setMode(0x03);
  writeText();
  setCursor(7, 3);
  report.add(" ");
  report.addHex(readKey());  // the second wait
  report.add("\r\n");
  writeReport(report);
  return 0;
}
