// Video modes, the DAC, write string, teletype scrolling and the retrace bit.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "machine/bios/bios.h"
#include "machine/machine.h"
#include "tests/support/test_machine.h"

namespace {

using machine::FarPtr;
using machine::Machine;
using machine::Regs;

// Exercises the emulated VGA through INT 10h and its ports, and judges the outcome from video
// memory, the DAC, returned registers and the cursor. The fixture runs on the virtual clock, and
// its helpers set a mode, write a string and read text cells back, each cell being a character
// byte followed by its attribute. The last test does without the fixture: it polls for retraces on
// a real-clock machine whose host oversleeps.
class VideoTest : public ::testing::Test {
 protected:
  VideoTest() : m(test::virtualClock()) {
    m.powerOn();
    m.cpu().ss = 0x1000;
    m.cpu().sp = 0xFFFE;
  }
  Regs video(Regs r) { return m.interrupt(0x10, r); }
  void setMode(uint8_t mode) {
    Regs r;
    // Filling all of AX leaves AH at 0, the function that sets the mode in AL.
    r.ax = mode;
    video(r);
  }
  std::string row(int r, int cols = 80) {
    std::string s;
    for (int c = 0; c < cols; ++c)
      s.push_back(char(m.memory().read8({0xB800, uint16_t((r * 80 + c) * 2)})));
    return s;
  }
  uint8_t attributeAt(int r, int c) {
    return m.memory().read8({0xB800, uint16_t((r * 80 + c) * 2 + 1)});
  }
  void writeString(const std::string& text, uint8_t row, uint8_t col, uint8_t attribute,
                   uint8_t modeBits = 0) {
    // ES:BP below points the BIOS at this copy.
    m.memory().copyIn({0x3000, 0}, text.data(), text.size());
    Regs r;
    r.setAh(0x13);
    r.setAl(modeBits);
    r.setBl(attribute);
    r.cx = uint16_t(text.size());
    r.setDh(row);
    r.setDl(col);
    r.es = 0x3000;
    r.bp = 0;
    video(r);
  }
  // Row in the high byte, column in the low one: 0x0600 is row 6, column 0.
  uint16_t cursor() {
    Regs r;
    r.setAh(0x03);
    return video(r).dx;
  }
  Machine m;
};

TEST_F(VideoTest, ModeSetsClearTheirMemoryAndReportTheMode) {
  m.memory().write8({0xA000, 100}, 7);
  setMode(0x13);
  EXPECT_EQ(m.memory().read8({0xA000, 100}), 0);
  Regs r;
  r.setAh(0x0F);
  r = video(r);
  EXPECT_EQ(r.al(), 0x13);
  EXPECT_EQ(r.bh(), 0);

  // The last cell, row 24 and column 79: (24 * 80 + 79) * 2 = 3998. A mode set must turn it into a
  // blank with attribute 07.
  m.memory().write16({0xB800, 3998}, 0x1F41);
  setMode(0x03);
  EXPECT_EQ(m.memory().read16({0xB800, 3998}), 0x0720);
  r.setAh(0x0F);
  r = video(r);
  EXPECT_EQ(r.al(), 0x03);
  EXPECT_EQ(r.ah(), 80);

  // Monochrome text has its memory at B000, not B800.
  setMode(0x07);
  EXPECT_EQ(m.memory().read16({0xB000, 0}), 0x0720);
  EXPECT_EQ(m.memory().read8(machine::bda::kVideoMode), 0x07);
}

TEST_F(VideoTest, EachModeSetLoadsItsStandardPalette) {
  setMode(0x13);
  // Three bytes for each colour, in the order red, green, blue, so 1 * 3 + 2 is the blue part of
  // colour 1.
  const auto& dac = m.vga().dac();
  EXPECT_EQ(dac[15 * 3], 63);     // white
  EXPECT_EQ(dac[1 * 3 + 2], 42);  // blue
  EXPECT_EQ(dac[31 * 3], 63);     // end of the grey scale
  // Spoils white through the ports, so that the check after the second mode set can tell a reload
  // from a palette left alone.
  m.out(0x3C8, 15);
  m.out(0x3C9, 1);
  m.out(0x3C9, 2);
  m.out(0x3C9, 3);
  setMode(0x13);
  EXPECT_EQ(m.vga().dac()[15 * 3], 63) << "a mode set puts the standard palette back";
}

TEST_F(VideoTest, TheDacTakesSixBitTriplesThroughItsPorts) {
  m.out(0x3C8, 200);
  // Six values fill colours 200 and 201, as the index moves on after each triple; 0xFF lands in
  // the red of 201 as 0xFF & 0x3F = 63.
  for (uint8_t v : {10, 20, 30, 0xFF, 1, 2}) m.out(0x3C9, v);
  const auto& dac = m.vga().dac();
  EXPECT_EQ(dac[600], 10);
  EXPECT_EQ(dac[601], 20);
  EXPECT_EQ(dac[602], 30);
  EXPECT_EQ(dac[603], 63) << "only six bits are kept";
  EXPECT_EQ(dac[604], 1);
  m.out(0x3C7, 200);
  EXPECT_EQ(m.in(0x3C9), 10);
  EXPECT_EQ(m.in(0x3C9), 20);
}

TEST_F(VideoTest, WriteStringPutsTextWithOneAttributeAndLeavesTheCursor) {
  setMode(0x03);
  writeString("File i/o ERROR !", 1, 4, 0x02);
  EXPECT_EQ(row(1).substr(4, 16), "File i/o ERROR !");
  EXPECT_EQ(attributeAt(1, 4), 0x02);
  EXPECT_EQ(attributeAt(1, 19), 0x02);
  // The 16 characters end in column 19, so column 20 still has the attribute from the mode set.
  EXPECT_EQ(attributeAt(1, 20), 0x07);
  EXPECT_EQ(cursor(), 0x0000);
  // Two characters fill columns 78 and 79 of row 5, which puts the cursor at the start of row 6.
  writeString("ab", 5, 78, 0x0E, 0x01);
  EXPECT_EQ(cursor(), 0x0600) << "mode bit 0 moves the cursor, wrapping the line";
}

TEST_F(VideoTest, WriteStringInGraphicsModeDrawsCharactersInTheAttributeColour) {
  setMode(0x13);
  writeString("H", 0, 1, 2);
  int lit = 0;
  for (int y = 0; y < 8; ++y) {
    // Character column 1 covers pixels 8 to 15.
    for (int x = 8; x < 16; ++x) {
      const uint8_t v = m.memory().read8({0xA000, uint16_t(y * 320 + x)});
      EXPECT_TRUE(v == 0 || v == 2);
      lit += v == 2;
    }
  }
  // A count of lit pixels shows that a glyph was drawn without tying the test to its exact shape.
  EXPECT_GT(lit, 10);
}

// The address space from the end of the mode-13h screen on.
std::vector<uint8_t> pastTheScreen(const machine::Memory& mem) {
  // The screen takes 320 * 200 = 64,000 bytes. Comparing two such copies reveals a stray write
  // anywhere above it.
  return {mem.at(0xA0000 + 64000), mem.at(0) + machine::kAddressSpace};
}

TEST_F(VideoTest, GraphicsTextOffTheScreenIsClippedAndTheLastCellStillDrawn) {
  struct Case {
    uint8_t ah, row, col;
    uint16_t count;
  };
  const Case cases[] = {
      {0x13, 205, 0, 3},  {0x13, 255, 255, 3}, {0x13, 24, 38, 200}, {0x0E, 255, 255, 1},
      {0x0E, 24, 200, 1}, {0x09, 30, 0, 100},  {0x0A, 0, 200, 500},
  };
  for (const Case& c : cases) {
    setMode(0x13);
    // The text copied to 3000:0000 next lies below this range and so does not count as a change.
    const std::vector<uint8_t> before = pastTheScreen(m.memory());
    m.memory().copyIn({0x3000, 0}, std::string(200, 'W').data(), 200);
    Regs r;
    r.setAh(c.ah);
    // Function 13h takes its mode bits in AL, here 1 to move the cursor; the others take the
    // character there.
    r.setAl(c.ah == 0x13 ? 1 : 'W');
    r.setBl(15);
    r.cx = c.count;
    r.setDh(c.row);
    r.setDl(c.col);
    r.es = 0x3000;
    // Functions 09h, 0Ah and 0Eh write at the cursor and take no position in DX, so the cursor has
    // to be put off the screen first.
    if (c.ah != 0x13) {
      Regs at;
      at.setAh(0x02);
      at.setDh(c.row);
      at.setDl(c.col);
      video(at);
    }
    video(r);
    EXPECT_TRUE(pastTheScreen(m.memory()) == before)
        << "AH=" << int(c.ah) << " at " << int(c.row) << "," << int(c.col);
  }
  // The last cell, written without moving the cursor (which would scroll).
  setMode(0x13);
  Regs at;
  at.setAh(0x02);
  at.setDh(24);
  at.setDl(39);
  video(at);
  Regs put;
  put.ax = 0x0900 | 'W';
  put.setBl(15);
  put.cx = 1;
  video(put);
  int lit = 0;
  for (int y = 192; y < 200; ++y) {
    for (int x = 312; x < 320; ++x) lit += m.memory().read8({0xA000, uint16_t(y * 320 + x)}) == 15;
  }
  EXPECT_GT(lit, 10);
}

TEST_F(VideoTest, TeletypeScrollsWhenItRunsPastTheBottomRow) {
  setMode(0x03);
  auto put = [&](char c) {
    Regs r;
    r.setAh(0x0E);
    r.setAl(uint8_t(c));
    video(r);
  };
  for (int line = 0; line < 25; ++line) {
    put(char('A' + line));
    put('\r');
    put('\n');
  }
  // 25 lines and a final line feed: the first line is gone, "B" is on top.
  EXPECT_EQ(row(0)[0], 'B');
  EXPECT_EQ(row(23)[0], 'Y');
  EXPECT_EQ(row(24)[0], ' ');
  // Row 24, column 0: scrolling moves the text up and leaves the cursor on the bottom row.
  EXPECT_EQ(cursor(), 0x1800);
  put('\b');
  EXPECT_EQ(cursor(), 0x1800) << "backspace stops at column 0";
}

TEST_F(VideoTest, TheRetraceBitComesSeventyTimesASecond) {
  int starts = 0;
  bool before = m.in(0x3DA) & 0x08;
  const uint64_t end = m.now() + machine::kPitHz;
  // Nothing but the port reads moves machine time on in this loop, so its end depends on their
  // cost.
  while (m.now() < end) {
    const bool now = m.in(0x3DA) & 0x08;
    // Counts only the change from 0 to 1, since several polls can fall into one retrace.
    starts += now && !before;
    before = now;
  }
  EXPECT_NEAR(starts, 70, 1);
}

}  // namespace

namespace {

// Under the real clock a host that wakes late (the kernel's timer slack) must not make a
// guest that polls the retrace bit miss the short retrace.
class LateSleeper : public machine::HostLink {
 public:
  void onDeadline(Machine&) override {}
  void onKeyWait(Machine&) override {}
  void sleepUntil(Machine& m, uint64_t until) override {
    // 100 us past the wanted time: longer than the retrace lasts.
    const int64_t ns = m.clock().hostNanosUntil(until) + 100000;
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
  }
};

TEST(RealClockRetrace, APollingGuestSeesEveryRetraceEvenWhenTheHostWakesLate) {
  machine::MachineConfig config;
  config.clock = machine::ClockKind::kReal;
  Machine m(config);
  LateSleeper host;
  m.setHost(&host);
  m.powerOn();
  // Each wait gives up after a second's worth of reads, so a missed retrace fails the test
  // instead of hanging it.
  const uint64_t giveUp = m.now() + machine::kPitHz;
  int retraces = 0;
  // giveUp is one limit for all ten frames, which take about 143 ms at 70 a second.
  for (int frame = 0; frame < 10 && m.now() < giveUp; ++frame) {
    // Lets a retrace already under way end before waiting for the next, so none is counted twice.
    while ((m.in(0x3DA) & 0x08) && m.now() < giveUp) {
    }
    while (!(m.in(0x3DA) & 0x08) && m.now() < giveUp) {
    }
    // Adds one only if the wait ended by seeing the bit and not by running out of time.
    retraces += m.now() < giveUp;
  }
  EXPECT_EQ(retraces, 10);
}

}  // namespace
