#pragma once
// A powered-on machine running a kit::Program (fonts, menus), on the virtual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "data/fonts.h"
#include "kit/image.h"
#include "kit/program.h"
#include "kit/text.h"
#include "tests/support/test_program.h"

namespace kit_test {

using machine::FarPtr;

class ProgramTest : public ::testing::Test {
 protected:
  // The setup's large font, the one most texts here are measured in.
  ProgramTest() { p().largeFontBlock = data::largeFontBlock(); }
  kit::Program& p() { return t.p(); }
  machine::Memory& memory() { return t.m.memory(); }
  uint8_t screen(int row, int col) { return memory().read8({0xA000, uint16_t(row * 320 + col)}); }
  void fillScreen(uint8_t colour) { kit::fillImage(p(), kit::kScreen, colour); }
  // Pixels of the Screen that differ from `colour`.
  int changed(uint8_t colour) {
    int n = 0;
    for (int i = 0; i < 64000; ++i) n += memory().read8({0xA000, uint16_t(i)}) != colour;
    return n;
  }
  int16_t width(const std::string& text) {
    return kit::textWidth(p(), text.c_str(), int16_t(text.size()));
  }
  uint16_t glyphCols(uint8_t code) { return kit::imageCols(p(), kit::glyphOf(p(), code)); }
  uint16_t glyphRows(uint8_t code) { return kit::imageRows(p(), kit::glyphOf(p(), code)); }

  test::TestProgram<kit::Program> t;
};

// Every slot to one colour, slot 0 left transparent.
struct FlatSlots {
  explicit FlatSlots(uint8_t colour) {
    for (int i = 1; i < 16; ++i) slots[i] = colour;
  }
  uint8_t slots[16] = {};
};

}  // namespace kit_test
