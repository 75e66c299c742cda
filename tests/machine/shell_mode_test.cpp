// MODE: the VGA's text modes by their DOS names, so a colour, a 40-column and the monochrome
// screen can be reached from the prompt.
#include "tests/machine/shell_fixture.h"

namespace {

using namespace shelltest;

struct ModeCase {
  const char* argument;
  uint8_t mode;
  uint8_t columns;
};

class ShellMode : public testing::TestWithParam<ModeCase> {};

TEST_P(ShellMode, SetsTheModeClearsTheScreenAndPromptsThere) {
  ShellMachine pc;
  pc.typist.enter("ECHO before");
  pc.typist.enter(std::string("MODE ") + GetParam().argument);
  pc.run();
  const machine::Memory& mem = pc.m.memory();
  EXPECT_EQ(mem.read8(machine::bda::kVideoMode), GetParam().mode);
  EXPECT_EQ(mem.read8(machine::bda::kScreenColumns), GetParam().columns);
  // The mode's own text memory holds only the new prompt: "before" went with the clear.
  const uint16_t segment = GetParam().mode == 7 ? 0xB000 : 0xB800;
  std::string text;
  for (uint16_t cell = 0; cell < 25 * GetParam().columns; ++cell) {
    text.push_back(char(mem.read8({segment, uint16_t(cell * 2)})));
  }
  EXPECT_EQ(text.find("before"), std::string::npos);
  EXPECT_NE(text.find("C:\\>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, ShellMode,
                         testing::Values(ModeCase{"CO80", 3, 80}, ModeCase{"BW80", 2, 80},
                                         ModeCase{"CO40", 1, 40}, ModeCase{"BW40", 0, 40},
                                         ModeCase{"MONO", 7, 80}, ModeCase{"mono", 7, 80}));

TEST(ShellModeErrors, AnUnknownOrMissingNameChangesNothingAndSaysSo) {
  ShellMachine pc;
  pc.typist.enter("MODE CO81");
  pc.typist.enter("MODE");
  pc.run();
  EXPECT_EQ(pc.m.memory().read8(machine::bda::kVideoMode), 0x03);
  EXPECT_EQ(pc.screen(),
            "C:\\>MODE CO81\nInvalid parameter - CO81\n\nC:\\>MODE\nRequired parameter "
            "missing\n\nC:\\>");
}

}  // namespace
