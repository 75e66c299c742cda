// Text pages as a VGA draws them, the picture scaled into a window, and change tracking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/render/display_changes.h"
#include "host/render/scaling.h"
#include "host/render/text_font.h"
#include "host/render/text_page.h"
#include "host/render/text_render.h"
#include "machine/machine.h"

namespace {
using namespace host::render;

TEST(CursorLines, VgaBiosMovesCgaShapesIntoTheTallCell) {
  struct Case {
    uint16_t shape;
    bool visible;
    uint8_t first, last;
  };
  const Case cases[] = {
      {0x0607, true, 13, 14},                         // the underline a mode set gives
      {0x0007, true, 0, 15},                          // full block
      {0x0407, true, 8, 15},                          // lower half
      {0x0B0C, true, 13, 14},                         // mode 7's underline
      {0x0D0E, true, 13, 14},                         // already in 16-line terms
      {0x0102, true, 1, 2},                           // end line 3 or less is taken as it is
      {0x2000, false, 0, 0},                          // bit 5: off
      {0x2607, false, 0, 0},  {0x0700, false, 0, 0},  // start below end: the CRTC shows none
      {0x0603, true, 3, 15},                          // wrapped: from the end line to the bottom
  };
  for (const Case& c : cases) {
    const CursorLines lines = cursorLines(c.shape);
    EXPECT_EQ(lines.visible, c.visible) << std::hex << c.shape;
    if (!c.visible) continue;
    EXPECT_EQ(lines.first, c.first) << std::hex << c.shape;
    EXPECT_EQ(lines.last, c.last) << std::hex << c.shape;
  }
}

TEST(CellLook, ColourAttributesGoThroughTheAttributePalette) {
  struct Case {
    uint8_t mode, attribute;
    CellLook look;
  };
  const Case cases[] = {
      {3, 0x07, {0x07, 0x00, false, false}},
      {3, 0x1E, {0x3E, 0x01, false, false}},  // yellow on blue
      {3, 0x06, {0x14, 0x00, false, false}},  // brown is DAC 14h
      {3, 0xCF, {0x3F, 0x04, true, false}},   // bit 7 blinks; the background loses intensity
      {7, 0x07, {0x07, 0x00, false, false}},
      {7, 0x0F, {0x3F, 0x00, false, false}},
      {7, 0x01, {0x07, 0x00, false, true}},   // underline
      {7, 0x70, {0x00, 0x07, false, false}},  // reverse
      {7, 0x00, {0x00, 0x00, false, false}},  // not shown
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cellLook(c.mode, c.attribute), c.look)
        << "mode " << int(c.mode) << " attribute " << std::hex << int(c.attribute);
  }
}

TEST(GlyphRowDots, OnlyLineGraphicsFillTheNinthColumn) {
  const uint8_t* font = textFont8x16();
  for (int c = 0; c < 256; ++c) {
    for (int line = 0; line < 16; ++line) {
      const uint8_t dots = font[c * 16 + line];
      const bool repeats = c >= 0xC0 && c <= 0xDF;
      EXPECT_EQ(glyphRowDots(uint8_t(c), line), uint16_t(dots << 1 | (repeats ? dots & 1 : 0)));
    }
  }
  // The horizontal line C4h joins its neighbours; C4h is in the font as a full-width bar.
  bool joined = false;
  for (int line = 0; line < 16; ++line) joined = joined || glyphRowDots(0xC4, line) == 0x1FF;
  EXPECT_TRUE(joined);
}

TEST(BlinkPhase, CursorEveryEightFramesCharactersEverySixteen) {
  auto frameStart = [](uint64_t f) {
    return (f * machine::kPitHz + machine::kRetraceHz - 1) / machine::kRetraceHz;
  };
  EXPECT_EQ(blinkPhaseAt(0), (BlinkPhase{true, true}));
  EXPECT_EQ(blinkPhaseAt(frameStart(8) - 1), (BlinkPhase{true, true}));
  EXPECT_EQ(blinkPhaseAt(frameStart(8)), (BlinkPhase{false, true}));
  EXPECT_EQ(blinkPhaseAt(frameStart(16)), (BlinkPhase{true, false}));
  EXPECT_EQ(blinkPhaseAt(frameStart(24)), (BlinkPhase{false, false}));
  EXPECT_EQ(blinkPhaseAt(frameStart(32)), (BlinkPhase{true, true}));
  for (uint64_t t : {uint64_t{0}, frameStart(8) - 1, frameStart(8), frameStart(13) + 5}) {
    const uint64_t next = nextBlinkChangeAfter(t);
    EXPECT_GT(next, t);
    EXPECT_NE(blinkPhaseAt(next), blinkPhaseAt(next - 1));
    EXPECT_EQ(retraceFrameAt(next) % 8, 0u);
  }
}

TextPage blankPage() {
  TextPage page;
  for (size_t i = 0; i < page.cells.size(); i += 2) {
    page.cells[i] = ' ';
    page.cells[i + 1] = 0x07;
  }
  page.cursor = cursorLines(0x0607);
  return page;
}

void setCell(TextPage& page, int row, int col, uint8_t c, uint8_t attribute) {
  page.cells[size_t(row * 80 + col) * 2] = c;
  page.cells[size_t(row * 80 + col) * 2 + 1] = attribute;
}

TEST(RenderTextPage, DrawsGlyphsColoursCursorAndBlink) {
  TextPage page = blankPage();
  setCell(page, 2, 3, 0xDB, 0x1E);  // full block, yellow on blue
  setCell(page, 4, 5, 0xDB, 0x9E);  // blinking
  page.cursorRow = 10;
  page.cursorColumn = 20;
  IndexedFrame frame;
  renderTextPage(page, {true, true}, frame);
  ASSERT_EQ(frame.width, 720);
  ASSERT_EQ(frame.height, 400);
  // The block fills all nine columns (DBh is a line-graphics character).
  for (int x = 3 * 9; x < 4 * 9; ++x) EXPECT_EQ(frame.at(x, 2 * 16 + 7), 0x3E) << x;
  EXPECT_EQ(frame.at(3 * 9, 2 * 16 - 1), 0x00);  // the cell above is black
  EXPECT_EQ(frame.at(5 * 9 + 4, 4 * 16 + 7), 0x3E);
  // The cursor: lines 13 and 14 of its cell in the cell's foreground.
  for (int line = 0; line < 16; ++line) {
    const uint8_t expected = line == 13 || line == 14 ? 0x07 : 0x00;
    EXPECT_EQ(frame.at(20 * 9 + 4, 10 * 16 + line), expected) << line;
  }
  renderTextPage(page, {false, false}, frame);
  EXPECT_EQ(frame.at(20 * 9 + 4, 10 * 16 + 13), 0x00);  // cursor off
  EXPECT_EQ(frame.at(5 * 9 + 4, 4 * 16 + 7), 0x01);     // blinking block shows its background
  EXPECT_EQ(frame.at(3 * 9 + 4, 2 * 16 + 7), 0x3E);     // the steady one stays
}

TEST(RenderTextPage, FortyColumnsDoubleEachDot) {
  TextPage page = blankPage();
  page.columns = 40;
  page.cells[0] = 0xDB;
  page.cells[1] = 0x0F;
  page.cursor = {};
  IndexedFrame frame;
  renderTextPage(page, {true, true}, frame);
  for (int x = 0; x < 18; ++x) EXPECT_EQ(frame.at(x, 5), 0x3F) << x;
  EXPECT_EQ(frame.at(18, 5), 0x00);
}

// The text font looks like the VGA's: letters people misread in lesser fonts stay apart.
TEST(TextFont, LookAlikesDifferAndVClosesToAPoint) {
  const uint8_t* font = textFont8x16();
  auto dotsApart = [&](uint8_t a, uint8_t b) {
    int n = 0;
    for (int row = 0; row < 16; ++row)
      n += __builtin_popcount(font[a * 16 + row] ^ font[b * 16 + row]);
    return n;
  };
  for (const auto& [a, b] : {std::pair{'v', 'u'}, {'V', 'U'}, {'0', 'O'}, {'1', 'l'}}) {
    EXPECT_GE(dotsApart(uint8_t(a), uint8_t(b)), 4) << a << " and " << b;
  }
  // The lowest row with ink: v's is its point, u's its bowl.
  auto lowestInk = [&](uint8_t c) {
    for (int row = 15; row >= 0; --row) {
      if (font[c * 16 + row] != 0) return __builtin_popcount(font[c * 16 + row]);
    }
    return 0;
  };
  EXPECT_LE(lowestInk('v'), 2);
  EXPECT_LE(lowestInk('V'), 2);
  EXPECT_GE(lowestInk('u'), 4);
  // Box drawing and Cyrillic letters are there too.
  for (const uint8_t c : {0xC9, 0xCD, 0xB0, 0x80, 0xA0, 0xEF}) EXPECT_GT(lowestInk(c), 0) << int(c);
}

TEST(ScaleLayout, FourThirdsSharpWholeMultiplesOrSquarePixelsCentred) {
  struct Case {
    int windowW, windowH, pictureW, pictureH;
    ScaleLook look;
    int x, y, w, h;
  };
  const Case cases[] = {
      {720, 400, 720, 400, ScaleLook::kSquare, 0, 0, 720, 400},
      {720, 400, 320, 200, ScaleLook::kSquare, 40, 0, 640, 400},
      {1440, 800, 320, 200, ScaleLook::kSquare, 80, 0, 1280, 800},
      {1000, 700, 720, 400, ScaleLook::kSquare, 140, 150, 720, 400},
      {720, 540, 720, 400, ScaleLook::kSharp, 0, 0, 720, 540},
      {1024, 768, 320, 200, ScaleLook::kSharp, 0, 0, 1024, 768},
      {1000, 700, 320, 200, ScaleLook::kSharp, 33, 0, 933, 700},
      {1600, 1300, 320, 200, ScaleLook::kInteger, 0, 50, 1600, 1200},  // 5 x 6: exactly 4:3
      {1024, 768, 320, 200, ScaleLook::kInteger, 32, 84, 960, 600},    // 4:3 would not fit
      {1440, 1080, 720, 400, ScaleLook::kInteger, 0, 140, 1440, 800},
      {360, 200, 720, 400, ScaleLook::kSquare, 0, 0, 360, 200},    // shrunk to fit
      {300, 400, 320, 200, ScaleLook::kSquare, 0, 106, 300, 187},  // shrunk, keeping the shape
  };
  for (const Case& c : cases) {
    const ScaleLayout l = scaleLayout(c.windowW, c.windowH, c.pictureW, c.pictureH, c.look);
    const std::string at = std::to_string(c.windowW) + "x" + std::to_string(c.windowH) + " " +
                           std::to_string(int(c.look));
    EXPECT_EQ(l.x, c.x) << at;
    EXPECT_EQ(l.y, c.y) << at;
    EXPECT_EQ(l.width, c.w) << at;
    EXPECT_EQ(l.height, c.h) << at;
    EXPECT_EQ(l.windowRect({0, 0, c.pictureW, c.pictureH}),
              (PixelRect{l.x, l.y, l.x + l.width, l.y + l.height}))
        << at;
  }
}

TEST(ScaleLayout, SharpBlendsOnlyAcrossOnePixelEdgeAndKeepsStrokeWidthsEven) {
  // 320 x 200 at 1440 x 1080: 4 x 5 whole multiples (1280 x 1000), then the smooth step.
  const ScaleLayout l = scaleLayout(1440, 1080, 320, 200, ScaleLook::kSharp);
  ASSERT_EQ(l.width, 1440);
  ASSERT_EQ(l.height, 1080);
  for (const ScaleAxis* axis : {&l.columns, &l.rows}) {
    std::vector<int> solid(axis == &l.columns ? 320 : 200, 0);
    for (size_t o = 0; o < axis->a.size(); ++o) {
      ASSERT_LE(axis->b[o] - axis->a[o], 1) << o;
      if (axis->w[o] == 0) ++solid[axis->a[o]];
    }
    // Every picture pixel gets as many unblended window pixels as any other, give or take one.
    const auto [fewest, most] = std::minmax_element(solid.begin(), solid.end());
    EXPECT_GE(*fewest, 3);
    EXPECT_LE(*most - *fewest, 1);
  }
  // Where the whole multiple is the size already, nothing is blended: 720 x 400 at 1440 x 1080
  // is 2 x 2 across, smooth only down.
  const ScaleLayout text = scaleLayout(1440, 1080, 720, 400, ScaleLook::kSharp);
  EXPECT_TRUE(
      std::all_of(text.columns.w.begin(), text.columns.w.end(), [](uint8_t w) { return w == 0; }));
  EXPECT_FALSE(
      std::all_of(text.rows.w.begin(), text.rows.w.end(), [](uint8_t w) { return w == 0; }));
}

// What scaleInto must draw at window pixel (x, y), from the layout's own description.
uint32_t expectedPixel(const IndexedFrame& frame, const ScaleLayout& l, const uint32_t* colours,
                       int x, int y) {
  const size_t ox = size_t(x - l.x), oy = size_t(y - l.y);
  auto channel = [&](int shift) {
    auto at = [&](uint16_t px, uint16_t py) {
      return int(colours[frame.at(px, py)] >> shift & 0xFF);
    };
    const int wx = l.columns.w[ox], wy = l.rows.w[oy];
    const int top =
        (at(l.columns.a[ox], l.rows.a[oy]) * (256 - wx) + at(l.columns.b[ox], l.rows.a[oy]) * wx) >>
        8;
    const int bottom =
        (at(l.columns.a[ox], l.rows.b[oy]) * (256 - wx) + at(l.columns.b[ox], l.rows.b[oy]) * wx) >>
        8;
    return (top * (256 - wy) + bottom * wy) >> 8;
  };
  return uint32_t(channel(16) << 16 | channel(8) << 8 | channel(0));
}

TEST(ScaleInto, DrawsTheWindowPixelsOfAPartAndTouchesNothingElse) {
  IndexedFrame frame;
  frame.resize(4, 3);
  for (size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = uint8_t(i * 20 + 1);
  uint32_t colours[256];
  for (uint32_t i = 0; i < 256; ++i) colours[i] = (i << 16) | ((255 - i) << 8) | (i / 2);
  for (const ScaleLook look : {ScaleLook::kSquare, ScaleLook::kSharp, ScaleLook::kInteger}) {
    const ScaleLayout l = scaleLayout(13, 10, 4, 3, look);
    std::vector<uint32_t> window(13 * 10, 0xDEADBEEF);
    const PixelRect part{1, 1, 3, 2};
    scaleInto(frame, part, l, colours, {reinterpret_cast<uint8_t*>(window.data()), 13 * 4, 0});
    const PixelRect drawn = l.windowRect(part);
    int inside = 0;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 13; ++x) {
        const bool in = x >= drawn.x0 && x < drawn.x1 && y >= drawn.y0 && y < drawn.y1;
        inside += in;
        EXPECT_EQ(window[size_t(y) * 13 + size_t(x)],
                  in ? expectedPixel(frame, l, colours, x, y) : 0xDEADBEEF)
            << int(look) << ": " << x << "," << y;
      }
    }
    EXPECT_GE(inside, 2 * 1 * 4) << int(look);
  }
}

TEST(ScaleInto, SharpStepOfOneColourIsThatColourEverywhere) {
  IndexedFrame frame;
  frame.resize(320, 200);
  std::fill(frame.pixels.begin(), frame.pixels.end(), uint8_t(7));
  uint32_t colours[256] = {};
  colours[7] = 0xA8A8A8;
  const ScaleLayout l = scaleLayout(1000, 700, 320, 200, ScaleLook::kSharp);
  std::vector<uint32_t> window(1000 * 700, 0);
  scaleInto(frame, {0, 0, 320, 200}, l, colours,
            {reinterpret_cast<uint8_t*>(window.data()), 4000, 0});
  for (int y = l.y; y < l.y + l.height; ++y) {
    for (int x = l.x; x < l.x + l.width; ++x)
      ASSERT_EQ(window[size_t(y) * 1000 + size_t(x)], 0xA8A8A8u) << x << "," << y;
  }
}

// The scaler as it was before it drew by row spans and runs of alike columns: every window
// pixel of the box from its own four picture pixels. What it drew is what scaleRows must draw.
uint32_t blendBefore(uint32_t p, uint32_t q, uint32_t w) {
  if (w == 0) return p;
  const uint32_t v = 256 - w;
  const uint32_t rb = ((p & 0xFF00FF) * v + (q & 0xFF00FF) * w) >> 8 & 0xFF00FF;
  const uint32_t g = ((p & 0x00FF00) * v + (q & 0x00FF00) * w) >> 8 & 0x00FF00;
  return rb | g;
}

void scaleBefore(const IndexedFrame& frame, const ScaleLayout& layout, const uint32_t* colours,
                 uint32_t* window, int windowWidth) {
  const ScaleAxis& cols = layout.columns;
  const ScaleAxis& rows = layout.rows;
  for (int o = 0; o < layout.height; ++o) {
    uint32_t* line = window + size_t(layout.y + o) * size_t(windowWidth) + layout.x;
    const uint8_t* upper = &frame.pixels[size_t(rows.a[size_t(o)]) * frame.width];
    const uint8_t* lower = &frame.pixels[size_t(rows.b[size_t(o)]) * frame.width];
    const uint8_t wy = rows.w[size_t(o)];
    for (int x = 0; x < layout.width; ++x) {
      const uint16_t ca = cols.a[size_t(x)], cb = cols.b[size_t(x)];
      const uint8_t wx = cols.w[size_t(x)];
      const uint32_t top0 = blendBefore(colours[upper[ca]], colours[upper[cb]], wx);
      line[x] =
          wy == 0 ? top0
                  : blendBefore(top0, blendBefore(colours[lower[ca]], colours[lower[cb]], wx), wy);
    }
  }
}

TEST(ScaleRows, DrawsWhatTheBoxScalerDrewOnlyWhereRowsChanged) {
  struct Size {
    int width, height;
  };
  const Size windows[] = {{1280, 1024}, {1440, 1080}, {1000, 700}, {1920, 1080},
                          {640, 480},   {333, 251},   {300, 190}};
  std::mt19937 random(27);
  uint32_t colours[256];
  // Whatever the high byte holds (an alpha, say) is kept where nothing is blended.
  for (uint32_t& c : colours) c = random();
  for (const Size pictureSize : {Size{320, 200}, Size{720, 400}}) {
    IndexedFrame before, after;
    before.resize(uint16_t(pictureSize.width), uint16_t(pictureSize.height));
    for (uint8_t& p : before.pixels) p = uint8_t(random());
    // Two figures apart on the same rows, one row alone, the first and last rows' ends.
    after = before;
    std::vector<RowSpan> rows(after.height);
    auto change = [&](int y, int x0, int x1) {
      for (int x = x0; x < x1; ++x) after.pixels[size_t(y) * after.width + size_t(x)] ^= 0x55;
      rows[size_t(y)].include(x0, x1);
    };
    for (int y = 40; y < 55; ++y) {
      change(y, 10, 25);
      change(y, 250, 265);
    }
    change(100, 100, 101);
    change(0, 0, 3);
    change(after.height - 1, after.width - 2, after.width);
    for (const ScaleLook look : {ScaleLook::kSharp, ScaleLook::kInteger, ScaleLook::kSquare}) {
      for (const Size window : windows) {
        const std::string at = std::to_string(pictureSize.width) + " at " +
                               std::to_string(window.width) + "x" + std::to_string(window.height) +
                               " look " + std::to_string(int(look));
        const ScaleLayout l =
            scaleLayout(window.width, window.height, pictureSize.width, pictureSize.height, look);
        const size_t pixels = size_t(window.width) * size_t(window.height);
        const int pitch = window.width * 4;
        std::vector<uint32_t> expected(pixels, 0x5EE0C0DE);
        scaleBefore(after, l, colours, expected.data(), window.width);
        // Over the picture before: the whole window is the picture after.
        std::vector<uint32_t> drawnOver(pixels, 0x5EE0C0DE);
        scaleInto(before, {0, 0, before.width, before.height}, l, colours,
                  {reinterpret_cast<uint8_t*>(drawnOver.data()), pitch, 0});
        std::vector<PixelRect> drawn;
        scaleRows(after, rows, l, colours, {reinterpret_cast<uint8_t*>(drawnOver.data()), pitch, 0},
                  drawn);
        ASSERT_TRUE(drawnOver == expected) << at;
        // On its own: the rectangles it names and nothing else, each window pixel once; and
        // the bits asked for set in each of them.
        std::vector<uint32_t> alone(pixels, 0x5EE0C0DE);
        std::vector<PixelRect> named;
        scaleRows(after, rows, l, colours,
                  {reinterpret_cast<uint8_t*>(alone.data()), pitch, 0xFF000000u}, named);
        std::vector<uint8_t> covered(pixels, 0);
        for (const PixelRect& r : named) {
          ASSERT_FALSE(r.empty()) << at;
          for (int y = r.y0; y < r.y1; ++y) {
            for (int x = r.x0; x < r.x1; ++x)
              ++covered[size_t(y) * size_t(window.width) + size_t(x)];
          }
        }
        size_t wrong = 0, twice = 0, inside = 0;
        for (size_t i = 0; i < pixels; ++i) {
          twice += covered[i] > 1;
          inside += covered[i] != 0;
          wrong += alone[i] != (covered[i] ? expected[i] | 0xFF000000u : 0x5EE0C0DE);
        }
        EXPECT_EQ(wrong, 0u) << at;
        EXPECT_EQ(twice, 0u) << at;
        // Far less than the box around both figures.
        const PixelRect box = l.windowRect({0, 0, after.width, after.height});
        EXPECT_LT(inside * 4, size_t(box.x1 - box.x0) * size_t(box.y1 - box.y0)) << at;
      }
    }
  }
}

TEST(JoinRects, JoinsBandsDownTheWindowWhereLittleIsAddedAndNothingElse) {
  struct Case {
    std::vector<PixelRect> in, out;
  };
  const Case cases[] = {
      // One bead's window rows in bands of alike columns: one rectangle.
      {{{100, 10, 160, 14}, {98, 14, 162, 15}, {100, 15, 160, 19}}, {{98, 10, 162, 19}}},
      // Side by side at far places: the box would be mostly pixels nobody changed.
      {{{0, 10, 20, 14}, {600, 14, 620, 18}}, {{0, 10, 20, 14}, {600, 14, 620, 18}}},
      // A gap down the window is never bridged.
      {{{0, 10, 20, 14}, {0, 15, 20, 18}}, {{0, 10, 20, 14}, {0, 15, 20, 18}}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<PixelRect> rects = c.in;
    joinRects(rects);
    EXPECT_EQ(rects, c.out) << c.in.size();
  }
}

class TrackerTest : public ::testing::Test {
 protected:
  void SetUp() override { m.memory().write8(machine::bda::kVideoMode, 0x13); }
  machine::Machine m;
  DisplayTracker tracker;
};

TEST_F(TrackerTest, GraphicsReportsTheBoxOfChangedPixels) {
  DisplayChange first = tracker.update(m, 0);
  EXPECT_TRUE(first.pictureResized);
  EXPECT_EQ(first.changed, (PixelRect{0, 0, 320, 200}));
  EXPECT_TRUE(tracker.update(m, 0).changed.empty());
  uint8_t* screen = m.memory().at(machine::addr::kScreen);
  screen[10 * 320 + 5] = 9;
  screen[12 * 320 + 40] = 9;
  const DisplayChange second = tracker.update(m, 0);
  EXPECT_FALSE(second.pictureResized);
  EXPECT_FALSE(second.paletteChanged);
  EXPECT_EQ(second.changed, (PixelRect{5, 10, 41, 13}));
  // Row by row: each row its own span, not the box.
  ASSERT_EQ(second.rows.size(), 200u);
  EXPECT_EQ(second.rows[10], (RowSpan{5, 6}));
  EXPECT_TRUE(second.rows[11].empty());
  EXPECT_EQ(second.rows[12], (RowSpan{40, 41}));
  EXPECT_EQ(tracker.frame().at(40, 12), 9);
  const DisplayChange still = tracker.update(m, 0);
  EXPECT_TRUE(
      std::all_of(still.rows.begin(), still.rows.end(), [](RowSpan r) { return r.empty(); }));
  // A DAC write that leaves the colours as they were redraws nothing.
  m.vga().setDacEntry(3, 0, 0, 0);
  EXPECT_TRUE(tracker.update(m, 0).changed.empty());
  m.vga().setDacEntry(3, 1, 2, 3);
  const DisplayChange third = tracker.update(m, 0);
  EXPECT_TRUE(third.paletteChanged);
  EXPECT_EQ(third.changed, (PixelRect{0, 0, 320, 200}));
  EXPECT_TRUE(std::all_of(third.rows.begin(), third.rows.end(), [](RowSpan r) {
    return r == RowSpan{0, 320};
  }));
}

TEST_F(TrackerTest, TextReportsChangedCellsAndTheBlinkingCursor) {
  machine::Memory& mem = m.memory();
  mem.write8(machine::bda::kVideoMode, 3);
  mem.write8(machine::bda::kScreenColumns, 80);
  mem.write16(machine::bda::kCursorShape, 0x0607);
  mem.write16(machine::bda::cursorPosition(0), 0x0102);  // row 1, column 2
  for (uint16_t i = 0; i < 4000; i += 2) mem.write16({0xB800, i}, 0x0720);
  EXPECT_TRUE(tracker.update(m, 0).pictureResized);
  EXPECT_TRUE(tracker.textBlinks());
  mem.write8({0xB800, uint16_t((5 * 80 + 7) * 2)}, 'A');
  const DisplayChange cell = tracker.update(m, 0);
  EXPECT_EQ(cell.changed, (PixelRect{7 * 9, 5 * 16, 8 * 9, 6 * 16}));
  ASSERT_EQ(cell.rows.size(), 400u);
  EXPECT_EQ(cell.rows[5 * 16 + 3], (RowSpan{7 * 9, 8 * 9}));
  EXPECT_TRUE(cell.rows[5 * 16 - 1].empty());
  // Time alone: the cursor cell, once its phase turns.
  const uint64_t off = nextBlinkChangeAfter(0);
  EXPECT_TRUE(tracker.update(m, off - 1).changed.empty());
  EXPECT_EQ(tracker.update(m, off).changed, (PixelRect{2 * 9, 16, 3 * 9, 32}));
  EXPECT_EQ(tracker.blinkPhase().cursorOn, false);
  // Moving the cursor redraws where it was and where it is.
  mem.write16(machine::bda::cursorPosition(0), 0x0302);
  EXPECT_EQ(tracker.update(m, off).changed, (PixelRect{2 * 9, 16, 3 * 9, 4 * 16}));
  // Back to graphics: a new picture.
  mem.write8(machine::bda::kVideoMode, 0x13);
  const DisplayChange g = tracker.update(m, off);
  EXPECT_TRUE(g.pictureResized);
  EXPECT_EQ(tracker.frame().width, 320);
  EXPECT_FALSE(tracker.textBlinks());
}

}  // namespace
