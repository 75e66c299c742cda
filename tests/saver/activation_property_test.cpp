// A thousand activations over random text screens: whatever the page, mode, cursor, typed
// line, registers, length of the show and ending key, the program waiting for a key gets back
// exactly what it had, and the ending key never reaches it.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/saver/resident_fixture.h"

namespace {

using namespace residenttest;

constexpr int kActivations = 1000;
constexpr uint32_t kSeed = 0x5EED0009;
constexpr uint16_t kLineBuffer = 0x0100;    // where the program keeps the characters it read
constexpr uint16_t kStackPointer = 0xF000;  // the program's SP while it waits
constexpr uint16_t kFreeStack = 0x1000;     // below SP: what interrupts may use
constexpr uint16_t kStackAbove = 0x0400;    // above SP: the program's own words
constexpr uint16_t kFlagsKept = 0x0004 | 0x0010 | 0x0080 | 0x0400 | 0x0800;  // PF AF SF DF OF

struct Key {
  uint8_t scan;
  uint8_t character;
};

Key letterKey(char c) {
  static const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const uint8_t starts[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r) {
    const size_t at = rows[r].find(c);
    if (at != std::string::npos) return {uint8_t(starts[r] + at), uint8_t(c)};
  }
  return {0x39, ' '};
}

// Ending keys: letters, Space, Enter, Esc and keys without a character.
Key endingKey(std::mt19937& rng) {
  static const std::array<Key, 6> others{
      {{0x39, ' '}, {0x1C, 0x0D}, {0x01, 0x1B}, {0x3B, 0x00}, {0x48, 0x00}, {0x0E, 0x08}}};
  if (rng() % 2 == 0) return letterKey(char('a' + rng() % 26));
  return others[rng() % others.size()];
}

struct Snapshot {
  std::vector<uint8_t> text, program, stack;
  uint8_t mode = 0, page = 0;
  uint16_t cursor = 0, ss = 0, sp = 0;

  static Snapshot of(Machine& m) {
    Snapshot s;
    machine::Memory& mem = m.memory();
    s.text.assign(mem.at(FarPtr{0xB800, 0}), mem.at(FarPtr{0xB800, 4000}));
    s.program.assign(mem.at(FarPtr{kProgramSegment, 0}),
                     mem.at(FarPtr{kProgramSegment, uint16_t(kStackPointer - kFreeStack)}));
    s.stack.assign(mem.at(FarPtr{m.cpu().ss, m.cpu().sp}),
                   mem.at(FarPtr{m.cpu().ss, uint16_t(m.cpu().sp + kStackAbove)}));
    s.mode = mem.read8(machine::bda::kVideoMode);
    s.page = mem.read8(machine::bda::kActivePage);
    s.cursor = mem.read16(machine::bda::cursorPosition(s.page));
    s.ss = m.cpu().ss;
    s.sp = m.cpu().sp;
    return s;
  }
  bool operator==(const Snapshot&) const = default;
};

void randomise(std::vector<uint8_t>& bytes, std::mt19937& rng) {
  for (uint8_t& b : bytes) b = uint8_t(rng());
}

TEST(ActivationProperty, TheInterruptedProgramGetsBackExactlyWhatItHad) {
  ResidentSaver s;
  ASSERT_TRUE(s.resident);
  Machine& m = s.t.m;
  machine::Memory& mem = m.memory();
  m.cpu().sp = kStackPointer;
  std::mt19937 rng(kSeed);
  s.host.maxWaits = 2 * kActivations * 1080;
  int finalKeysPressed = 0;
  s.host.onWait = [&](Machine& mm) {
    // Once this round's show has read its key, the program is given Enter.
    if (s.watch.ended > finalKeysPressed) {
      ++finalKeysPressed;
      mm.keyboard().pressAndRelease(0x1C);
    }
  };

  for (int round = 0; round < kActivations && !HasFailure(); ++round) {
    SCOPED_TRACE("activation " + std::to_string(round) + " of seed " + std::to_string(kSeed));
    const uint8_t mode = uint8_t(rng() % 4);
    s.setMode(mode);
    const uint8_t columns = mode < 2 ? 40 : 80;
    std::vector<uint8_t> page(4000);
    randomise(page, rng);
    std::memcpy(mem.at(FarPtr{0xB800, 0}), page.data(), page.size());
    std::vector<uint8_t> program(kStackPointer + kStackAbove);
    randomise(program, rng);
    std::memcpy(mem.at(FarPtr{kProgramSegment, 0}), program.data(), program.size());
    Regs at;
    at.setAh(0x02);
    at.setDh(uint8_t(rng() % 25));
    at.setDl(uint8_t(rng() % columns));
    m.interrupt(0x10, at);

    // A half-typed line: read key by key into the program's buffer and echoed.
    const int typed = int(rng() % 20);
    for (int i = 0; i < typed; ++i) {
      const Key k = letterKey(char('a' + rng() % 26));
      m.keyboard().pressAndRelease(k.scan);  // the BIOS gives k.character
      Regs read;
      read.setAh(0x00);
      const uint8_t c = uint8_t(m.interrupt(0x16, read).al());
      mem.write8({kProgramSegment, uint16_t(kLineBuffer + i)}, c);
      Regs echo;
      echo.setAh(0x0E);
      echo.setAl(c);
      echo.setBl(0x07);
      m.interrupt(0x10, echo);
    }

    const Key ending = endingKey(rng);
    s.watch.endScan = ending.scan;
    s.watch.endAtPoll = 1 + rng() % 3000;
    Regs in;
    in.setAh(0x00);
    in.bx = uint16_t(rng());
    in.cx = uint16_t(rng());
    in.dx = uint16_t(rng());
    in.si = uint16_t(rng());
    in.di = uint16_t(rng());
    in.bp = uint16_t(rng());
    in.ds = uint16_t(rng());
    in.es = uint16_t(rng());
    in.flags = uint16_t(0x0002 | (rng() & kFlagsKept));
    const Snapshot before = Snapshot::of(m);

    const Regs out = m.interrupt(0x16, in);

    ASSERT_EQ(s.watch.started, round + 1) << "the tubes came during the key wait";
    ASSERT_EQ(s.watch.ended, round + 1);
    EXPECT_EQ(out.ax, 0x1C0D) << "the program reads Enter, never the ending key";
    EXPECT_TRUE(m.keyBufferEmpty());
    EXPECT_EQ(out.bx, in.bx);
    EXPECT_EQ(out.cx, in.cx);
    EXPECT_EQ(out.dx, in.dx);
    EXPECT_EQ(out.si, in.si);
    EXPECT_EQ(out.di, in.di);
    EXPECT_EQ(out.bp, in.bp);
    EXPECT_EQ(out.ds, in.ds);
    EXPECT_EQ(out.es, in.es);
    EXPECT_EQ(out.flags & kFlagsKept, in.flags & kFlagsKept);
    EXPECT_TRUE(m.interruptsEnabled());
    const Snapshot after = Snapshot::of(m);
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.page, before.page);
    EXPECT_EQ(after.cursor, before.cursor);
    EXPECT_EQ(after.ss, before.ss);
    EXPECT_EQ(after.sp, before.sp);
    EXPECT_TRUE(after.text == before.text) << "the 4000 bytes of the text page";
    EXPECT_TRUE(after.program == before.program) << "the program's memory";
    EXPECT_TRUE(after.stack == before.stack) << "the program's stack above SP";
  }
  EXPECT_EQ(s.watch.started, kActivations);
}

}  // namespace
