// VORNA.EXE in the foreground, on a machine without the shell: its command tail copy, and the
// start without a valid delay (the tubes until a key, then the help text).
#include "saver/vorna.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/programs.h"
#include "saver/resident.h"
#include "tests/figures/guest_hooks.h"
#include "tests/support/test_program.h"

namespace {

void writeTail(machine::Machine& m, uint16_t psp, uint8_t length, const std::string& chars) {
  m.memory().write8({psp, 0x80}, length);
  m.memory().copyIn({psp, 0x81}, chars.data(), chars.size());
  m.memory().write8({psp, uint16_t(0x81 + chars.size())}, 0x0D);
}

std::string textRow(machine::Machine& m, int row) {
  std::string s;
  for (int c = 0; c < 80; ++c) s += char(m.memory().read8({0xB800, uint16_t((row * 80 + c) * 2)}));
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

machine::ProgramExit runVorna(test::TestProgram<platform::Process>& t) {
  try {
    saver::vornaProgram().main(t.launch);
  } catch (const machine::ProgramExit& e) {
    return e;
  }
  ADD_FAILURE() << "VORNA returned without terminating";
  return {};
}

std::string screenText(machine::Machine& m) {
  std::string all;
  for (int row = 0; row < 25; ++row) all += textRow(m, row) + "\n";
  return all;
}

// The DOS strings the program prints (INT 21h function 09h), bytes as given, "$" included.
struct DosStrings {
  explicit DosStrings(machine::Machine& m) {
    const machine::FarPtr dos = m.vector(0x21);
    m.setVector(0x21, m.placeCode({0x5000, 0x21}, [this, dos](machine::Machine& mm) {
      const machine::Regs& r = mm.regs();
      if (r.ah() == 0x09) {
        std::string s;
        for (uint16_t i = 0; s.empty() || s.back() != '$'; ++i) {
          s.push_back(char(mm.memory().read8({r.ds, uint16_t(r.dx + i)})));
        }
        printed.push_back(s);
      }
      if (r.ah() == 0x35) vectorsRead.push_back(r.al());
      if (r.ah() == 0x25) {
        vectorsSet.push_back(r.al());
        // The caller's interrupt flag is in the frame INT 21h pushed.
        const uint16_t callerFlags = mm.memory().read16({mm.cpu().ss, uint16_t(mm.cpu().sp + 4)});
        if (callerFlags & machine::flag::kInterrupt) setWithInterruptsOn.push_back(r.al());
      }
      mm.farJump(dos);
    }));
  }
  std::vector<std::string> printed;
  std::vector<uint8_t> vectorsRead, vectorsSet, setWithInterruptsOn;
};

TEST(VornaTail, KeepsTheLengthByteAndAtMost79Characters) {
  test::TestProgram<platform::Process> t(saver::vornaProgram().imageParagraphs);
  writeTail(t.m, t.launch.psp, 100, " 2" + std::string(98, 'x'));
  const saver::ResidentSegments r = saver::startUp(t.p());
  const machine::Memory& mem = t.m.memory();
  const machine::FarPtr copy = r.inData(saver::ds::kCommandTailCopy);
  EXPECT_EQ(mem.read8(copy), 100);
  EXPECT_EQ(mem.read8(copy.plus(1)), ' ');
  EXPECT_EQ(mem.read8(copy.plus(2)), '2');
  EXPECT_EQ(mem.read8(copy.plus(79)), 'x');
  // Byte 80 lies beyond the copy: what the load image holds next is untouched.
  EXPECT_NE(mem.read8(copy.plus(80)), 'x');
  EXPECT_EQ(saver::delayDigitValue(t.p(), r), 2);
}

struct DelayCase {
  uint8_t length;
  std::string chars;
  uint8_t value;  // tail byte 2 minus '0', as an unsigned byte
};

class VornaDelayDigit : public testing::TestWithParam<DelayCase> {};

TEST_P(VornaDelayDigit, IsTailByteTwoMinusZero) {
  test::TestProgram<platform::Process> t(saver::vornaProgram().imageParagraphs);
  writeTail(t.m, t.launch.psp, GetParam().length, GetParam().chars);
  const saver::ResidentSegments r = saver::startUp(t.p());
  EXPECT_EQ(saver::delayDigitValue(t.p(), r), GetParam().value);
  // Bytes beyond the tail's length stay zero: the animation takes its defaults.
  const machine::FarPtr copy = r.inData(saver::ds::kCommandTailCopy);
  for (uint16_t i = uint16_t(GetParam().length + 1); i <= 8; ++i) {
    EXPECT_EQ(t.m.memory().read8(copy.plus(i)), 0) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, VornaDelayDigit,
                         testing::Values(DelayCase{2, " 9", 9}, DelayCase{2, " 1", 1},
                                         DelayCase{0, "", 0xD0},     // absent: 0 - '0'
                                         DelayCase{2, " 0", 0},      // "0" is no delay
                                         DelayCase{2, " a", 49},     // a letter
                                         DelayCase{3, "  2", 0xF0},  // a second blank
                                         DelayCase{8, " 0911101", 0}));

TEST(VornaHelp, RunsTheTubesUntilAKeyThenPrintsTheHelpFromRow20) {
  test::TestProgram<platform::Process> t(saver::vornaProgram().imageParagraphs);
  writeTail(t.m, t.launch.psp, 8, " 0911101");
  test::WaitCounter waits(t.m);
  bool sawGraphics = false;
  test::KeyInjector keys(t.m, [&](machine::Machine& m, uint32_t) {
    sawGraphics = m.memory().read8(machine::bda::kVideoMode) == 0x13;
    return waits.calls() == 720;  // two whole scenes
  });
  const DosStrings dos(t.m);
  const machine::ProgramExit exit = runVorna(t);
  ASSERT_EQ(dos.printed.size(), 1u);
  const std::string& help = dos.printed[0];
  EXPECT_EQ(help.substr(0, 33), "\n\rVORNA ScreenSaver Version 1.0\n\r");
  const std::string tailLines =
      "\n\rIf You want to use this program as a screensaver,\n\r"
      "set a screen blank delay in command line.\n\r"
      "For example: VORNA 2 (for 2 minutes).\n\r$";
  ASSERT_GT(help.size(), tailLines.size());
  EXPECT_EQ(help.substr(help.size() - tailLines.size()), tailLines);
  EXPECT_EQ(exit.code, 0);
  EXPECT_FALSE(exit.resident);
  EXPECT_TRUE(sawGraphics);
  EXPECT_TRUE(keys.delivered());
  EXPECT_EQ(waits.micros(), 0u);  // speed 9 from tail byte 3
  EXPECT_EQ(t.m.memory().read8(machine::bda::kVideoMode), 0x03);
  // From row 20, one line break first; the last two scroll the screen up by two rows.
  EXPECT_EQ(textRow(t.m, 18), "");
  EXPECT_EQ(textRow(t.m, 19), "VORNA ScreenSaver Version 1.0");
  EXPECT_NE(textRow(t.m, 20), "");
  EXPECT_EQ(textRow(t.m, 21), "If You want to use this program as a screensaver,");
  EXPECT_EQ(textRow(t.m, 22), "set a screen blank delay in command line.");
  EXPECT_EQ(textRow(t.m, 23), "For example: VORNA 2 (for 2 minutes).");
  EXPECT_EQ(textRow(t.m, 24), "");
  EXPECT_EQ(t.m.memory().read16(machine::bda::cursorPosition(0)), 24 << 8);
}

TEST(VornaInstall, MarksVector64AndStaysResidentWithTheDelayTyped) {
  test::TestProgram<platform::Process> t(saver::vornaProgram().imageParagraphs);
  writeTail(t.m, t.launch.psp, 2, " 5");
  const DosStrings dos(t.m);
  const machine::ProgramExit exit = runVorna(t);
  // Line breaks are LF then CR; the digit as typed replaces the 2.
  EXPECT_EQ(dos.printed, std::vector<std::string>{
                             "\n\rScreenSaver loaded.\n\rScreen blank delay - 5 min.\n\r$"});
  EXPECT_TRUE(exit.resident);
  EXPECT_EQ(exit.keepParagraphs, t.launch.endSegment - t.launch.psp);
  EXPECT_EQ(t.m.vector(0x64), (machine::FarPtr{0x0016, 0x0016}));
  EXPECT_NE(screenText(t.m).find("ScreenSaver loaded.\nScreen blank delay - 5 min.\n"),
            std::string::npos)
      << screenText(t.m);
  // The mark; the timer frame's probes on 08h and 1Ch for a tick, put back; then 1Ch, 09h and
  // 13h in that order, each set with interrupts disabled.
  EXPECT_EQ(dos.vectorsRead, (std::vector<uint8_t>{0x64, 0x08, 0x1C, 0x1C, 0x09, 0x13}));
  EXPECT_EQ(dos.vectorsSet, (std::vector<uint8_t>{0x64, 0x1C, 0x08, 0x08, 0x1C, 0x1C, 0x09, 0x13}));
  EXPECT_TRUE(dos.setWithInterruptsOn.empty());
  // The three handlers sit in one code segment inside the image that stays resident.
  const uint16_t code = t.m.vector(0x1C).segment;
  EXPECT_GT(code, t.launch.psp);
  EXPECT_LT(code, t.launch.endSegment);
  for (const uint8_t n : {0x1C, 0x09, 0x13}) {
    EXPECT_EQ(t.m.vector(n).segment, code) << int(n);
    EXPECT_TRUE(t.m.hasCodeAt(t.m.vector(n))) << int(n);
  }
}

TEST(VornaInstall, AnOffsetOf0016InVector64MeansAlreadyLoaded) {
  test::TestProgram<platform::Process> t(saver::vornaProgram().imageParagraphs);
  writeTail(t.m, t.launch.psp, 2, " 2");
  t.m.setVector(0x64, {0x1234, 0x0016});
  const DosStrings dos(t.m);
  const machine::ProgramExit exit = runVorna(t);
  EXPECT_EQ(dos.printed, std::vector<std::string>{"\n\rScreenSaver already loaded.\n\r$"});
  EXPECT_FALSE(exit.resident);
  EXPECT_EQ(exit.code, 0);
  EXPECT_EQ(t.m.vector(0x64), (machine::FarPtr{0x1234, 0x0016}));
  EXPECT_NE(screenText(t.m).find("ScreenSaver already loaded.\n"), std::string::npos);
  EXPECT_EQ(screenText(t.m).find("ScreenSaver loaded."), std::string::npos);
}

}  // namespace
