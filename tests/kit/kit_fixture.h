#pragma once
// A powered-on machine with one program, and small helpers to build and read pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/image.h"
#include "tests/support/test_program.h"

namespace kit_test {

using machine::FarPtr;
using platform::Process;

class KitTest : public ::testing::Test {
 protected:
  KitTest() = default;
  explicit KitTest(machine::MachineConfig config) : t(0x1000, config) {}
  Process& p() { return t.p(); }
  machine::Memory& memory() { return t.m.memory(); }

  // A new Image filled with one colour.
  FarPtr image(int16_t rows, int16_t cols, uint8_t colour = 0) {
    const FarPtr ref = kit::allocImage(p(), rows, cols);
    kit::fillImage(p(), ref, colour);
    return ref;
  }
  // An Image from text art: '.' is 0, a digit or letter its value in base 36.
  FarPtr picture(const std::vector<std::string>& rows) {
    const FarPtr ref = image(int16_t(rows.size()), int16_t(rows[0].size()));
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size(); ++c) {
        kit::putPixel(p(), int16_t(valueOf(rows[r][c])), ref, int16_t(r), int16_t(c));
      }
    }
    return ref;
  }
  // The pixels of rows x cols at (row, col) of a reference as text art.
  std::vector<std::string> art(FarPtr ref, int16_t row, int16_t col, int16_t rows, int16_t cols) {
    std::vector<std::string> out;
    for (int16_t r = 0; r < rows; ++r) {
      std::string line;
      for (int16_t c = 0; c < cols; ++c) {
        line.push_back(symbolOf(kit::getPixel(p(), ref, int16_t(row + r), int16_t(col + c))));
      }
      out.push_back(line);
    }
    return out;
  }
  std::vector<std::string> art(FarPtr ref) {
    return art(ref, 0, 0, int16_t(kit::imageRows(p(), ref)), int16_t(kit::imageCols(p(), ref)));
  }
  // Number of pixels of a colour in a reference.
  int count(FarPtr ref, uint8_t colour) {
    const uint8_t* px = kit::pixelsOf(p(), ref);
    int n = 0;
    for (int i = 0, e = kit::imageRows(p(), ref) * kit::imageCols(p(), ref); i < e; ++i) {
      n += px[i] == colour;
    }
    return n;
  }

  static uint8_t valueOf(char ch) {
    if (ch == '.') return 0;
    if (ch >= '0' && ch <= '9') return uint8_t(ch - '0');
    return uint8_t(ch - 'a' + 10);
  }
  static char symbolOf(uint8_t v) {
    if (v == 0) return '.';
    if (v < 10) return char('0' + v);
    if (v < 36) return char('a' + v - 10);
    return '*';
  }

  test::TestProgram<Process> t;
};

}  // namespace kit_test
