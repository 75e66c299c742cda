/*
 * Checks how a powered-on machine's screen is captured from outside: as a binary dump, as UTF-8
 * text and as an RGB picture. Each machine test gets its own fixture, writes straight into video
 * memory, the BIOS data area or the DAC, and compares the capture with values worked out by hand.
 * No program is started in between, so those writes decide the result. The last test needs no
 * machine and gives the PNG functions input they must refuse.
 */
#include "host/capture.h"

#include <gtest/gtest.h>

#include "host/png.h"
#include "machine/bios/bios.h"
#include "machine/machine.h"

namespace {
namespace bda = machine::bda;

struct PoweredOn : ::testing::Test {
  PoweredOn() { m.powerOn(); }
  void put(uint16_t segment, uint16_t offset, std::string_view bytes) {
    m.memory().copyIn({segment, offset}, bytes.data(), bytes.size());
  }
  machine::Machine m;
};

using Capture = PoweredOn;

TEST_F(Capture, DumpHasTheLayoutOfItsHeader) {
  machine::setVideoMode(m, 0x13);
  m.memory().write8({0xA000, 0}, 0x11);
  m.memory().write8({0xA000, 63999}, 0x22);
  m.memory().write8({0xA000, 64000}, 0x99);  // past the picture: not in the dump
  m.vga().setDacEntry(255, 1, 2, 3);
  m.memory().write8({0xB800, 0}, 'X');
  m.memory().write8({0xB800, 3999}, 0x4F);
  m.memory().write16(bda::cursorPosition(0), 0x0C22);  // row 12, column 34

  const std::vector<uint8_t> d = host::dumpVideoState(m);
  // The parts add up to 12 header bytes + 64000 pixels + 768 DAC bytes + 4000 text bytes = 68780.
  // This is an assertion because the checks below index as far as the last byte.
  ASSERT_EQ(d.size(), 68780u);
  EXPECT_EQ(std::string(d.begin(), d.begin() + 8), "VPCDUMP1");
  EXPECT_EQ(d[8], 0x13);
  EXPECT_EQ(d[9], 0);
  EXPECT_EQ(d[10], 12);
  EXPECT_EQ(d[11], 34);
  EXPECT_EQ(d[12], 0x11);
  EXPECT_EQ(d[12 + 63999], 0x22);
  const size_t dac = 12 + 64000;
  EXPECT_EQ(d[dac + 255 * 3], 1);
  EXPECT_EQ(d[dac + 255 * 3 + 2], 3);
  const size_t text = dac + 768;
  EXPECT_EQ(d[text], 'X');
  EXPECT_EQ(d[text + 3999], 0x4F);
}

TEST_F(Capture, DumpTakesTheActivePagesCursor) {
  m.memory().write8(bda::kActivePage, 2);
  m.memory().write16(bda::cursorPosition(2), 0x0305);
  const std::vector<uint8_t> d = host::dumpVideoState(m);
  EXPECT_EQ(d[9], 2);
  EXPECT_EQ(d[10], 3);
  EXPECT_EQ(d[11], 5);
}

TEST_F(Capture, TextIs25LinesOfUtf8WithTrailingBlanksCut) {
  // Mode 3 after power-on: every cell a blank with attribute 07h.
  put(0xB800, 0, std::string("C\x07:\x07\\\x07>\x07", 8));
  put(0xB800, 160, std::string("\x8F\x1E\xE0\x1E\xA8\x1E\xA2\x1E\xA5\x1E\xE2\x1E\xC9\x1E", 14));
  // Offset 24 * 160 + 158 is the last cell of the page, row 24, column 79. The 79 blanks before it
  // are not trailing, so they must survive the cut.
  put(0xB800, 24 * 160 + 158, std::string("!\x07", 2));
  // The explicit length matters here: without it the string would end at the leading NUL and
  // nothing would be written.
  put(0xB800, 2 * 160 + 20, std::string("\0\x07\xFF\x07", 4));  // blanks of other kinds
  const std::string text = host::textPage(m);
  std::string expected = "C:\\>\nПривет╔\n";
  for (int row = 2; row < 24; ++row) expected += "\n";
  expected += std::string(79, ' ') + "!\n";
  EXPECT_EQ(text, expected);
}

TEST_F(Capture, TextComesFromTheModesBuffer) {
  machine::setVideoMode(m, 0x07);
  put(0xB000, 0, std::string("m\x07", 2));
  EXPECT_EQ(host::textPage(m).substr(0, 2), "m\n");

  // Mode 13h: the colour text buffer as the program left it.
  machine::setVideoMode(m, 0x13);
  put(0xB800, 160, std::string("k\x07", 2));
  EXPECT_EQ(host::textPage(m).substr(0, 3), "\nk\n");
}

TEST_F(Capture, SnapInMode13hIsTheFrameThroughTheDac) {
  machine::setVideoMode(m, 0x13);
  m.vga().setDacEntry(7, 63, 0, 32);
  m.memory().write8({0xA000, 1 * 320 + 2}, 7);
  const host::RgbImage picture = host::displayPicture(m);
  ASSERT_EQ(picture.width, 320);
  ASSERT_EQ(picture.height, 200);
  const auto png = host::decodePng(host::encodePng(picture));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->rgb, picture.rgb);
  const size_t at = (1 * 320 + 2) * 3;
  // 63 << 2 | 63 >> 4 is 252 | 3, so the brightest DAC value reaches 255.
  EXPECT_EQ(png->rgb[at], 255);
  EXPECT_EQ(png->rgb[at + 1], 0);
  EXPECT_EQ(png->rgb[at + 2], 130);  // 32 << 2 | 32 >> 4
  EXPECT_EQ(png->rgb[0], 0);
}

TEST(Png, RefusesWhatItCannotEncodeOrDecode) {
  // A 2 x 2 RGB picture needs 12 bytes, so 11 is one short.
  EXPECT_THROW(host::encodePng({2, 2, std::vector<uint8_t>(11)}), std::runtime_error);
  const std::vector<uint8_t> notPng = {1, 2, 3, 4};
  EXPECT_FALSE(host::decodePng(notPng));
  EXPECT_THROW(host::writePng("/no/such/dir/x.png", {1, 1, {0, 0, 0}}), std::runtime_error);
}

}  // namespace
