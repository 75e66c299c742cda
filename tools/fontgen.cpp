// fontgen: builds a font block from its text-art source, or draws a specimen of it.
//
//   fontgen block SOURCE OUT.cpp FUNCTION    the block as a C++ table behind data::FUNCTION()
//   fontgen specimen SOURCE OUT.png [--scale N] [--slots HEX32]... [--background N]
//
// A source holds the letter bodies only; the edges, the shading by row and the drop shadow are
// derived here, so every glyph of a font gets them the same way. Source lines:
//   // comment
//   style large | small | install      how slots are derived (below)
//   base FILE                          start from another source's glyphs (same folder),
//                                      derived in this source's style when given before
//   colour X N                         in raw art, character X is palette index N
//   glyph TOKEN... [raw]               the codes sharing the glyph that follows
// then the glyph's art rows: '#' body, '.' empty; raw art gives the final pixels directly
// ('.' 0, '1'..'9' 'A'..'F' slots, colour characters). A TOKEN is one character (UTF-8,
// Cyrillic taken as code page 866) or code:N or codes:N-M. The first glyph is glyph 0.
//
// large/install: art row 0 is body row 1 (the cap line); rows 1..11 get slots 5..15 and the
// descender rows below run back from 14 to 10. A one-pixel edge rings the body: slot 2 above,
// 3 left of it, 4 below and right of it (install: 4 all round but for the inner top-left
// corners, slot 3). A two-pixel drop shadow (slot 1) falls below and to the right.
// small: art row 0 is body row 0, slot 2 + row; slot 1 right of and below-right of the body.
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/palette.h"

namespace {

constexpr int kFirstCode = 33;
constexpr int kLastCode = 241;
constexpr int kCodeCount = kLastCode - kFirstCode + 1;  // 209 index words
constexpr int kScratchSide = 30;                        // drawText's 30 x 30 scratch
constexpr int kMaxGlyphPixels = 441;

enum class Style { large, small, install };

struct Glyph {
  int rows = 0;
  int cols = 0;
  std::vector<uint8_t> pixels;  // rows x cols
  std::vector<int> codes;
  std::string where;  // file:line of its definition, for messages
};

struct Font {
  std::optional<Style> style;
  std::vector<Glyph> glyphs;  // in area order; glyph 0 first
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

// Code page 866 for the Cyrillic letters; ASCII stays itself.
std::optional<int> cp866FromUnicode(uint32_t u) {
  if (u >= 0x21 && u <= 0x7F) return int(u);
  if (u >= 0x0410 && u <= 0x042F) return int(u - 0x0410 + 128);  // А..Я
  if (u >= 0x0430 && u <= 0x043F) return int(u - 0x0430 + 160);  // а..п
  if (u >= 0x0440 && u <= 0x044F) return int(u - 0x0440 + 224);  // р..я
  if (u == 0x0401) return 240;                                   // Ё
  if (u == 0x0451) return 241;                                   // ё
  return std::nullopt;
}

std::vector<uint32_t> decodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto b = uint8_t(s[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= s.size()) {
      throw std::runtime_error("bad UTF-8 in '" + s + "'");
    }
    uint32_t u = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) u = (u << 6) | (uint8_t(s[i + size_t(k)]) & 0x3F);
    out.push_back(u);
    i += size_t(extra) + 1;
  }
  return out;
}

std::vector<int> codesOfToken(const std::string& token, const std::string& where) {
  auto number = [&](const std::string& s) {
    size_t used = 0;
    const int n = std::stoi(s, &used);
    if (used != s.size()) fail(where, "bad number '" + s + "'");
    return n;
  };
  if (token.rfind("code:", 0) == 0) return {number(token.substr(5))};
  if (token.rfind("codes:", 0) == 0) {
    const std::string range = token.substr(6);
    const size_t dash = range.find('-');
    if (dash == std::string::npos) fail(where, "a range is codes:N-M");
    std::vector<int> out;
    for (int c = number(range.substr(0, dash)); c <= number(range.substr(dash + 1)); ++c) {
      out.push_back(c);
    }
    return out;
  }
  const std::vector<uint32_t> chars = decodeUtf8(token);
  if (chars.size() != 1) fail(where, "token '" + token + "' is not one character");
  const std::optional<int> code = cp866FromUnicode(chars[0]);
  if (!code) fail(where, "'" + token + "' has no code in code page 866");
  return {*code};
}

int rawValue(char ch, const std::map<char, int>& colours, const std::string& where) {
  if (ch == '.') return 0;
  if (ch >= '1' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  const auto it = colours.find(ch);
  if (it == colours.end()) fail(where, std::string("no colour for '") + ch + "'");
  return it->second;
}

// Body slot of cell row r in the large fonts: 4 + r down to the baseline, then running back.
int largeBodySlot(int r) {
  return r <= 11 ? 4 + r : 26 - r;
}

Glyph deriveLarge(const std::vector<std::string>& art, Style style) {
  const int artRows = int(art.size());
  const int artCols = int(art[0].size());
  const int rows = artRows + 4;  // edge row above, edge row below, two shadow rows
  const int cols = artCols + 4;
  auto body = [&](int r, int c) {
    const int ar = r - 1, ac = c - 1;
    return ar >= 0 && ar < artRows && ac >= 0 && ac < artCols && art[size_t(ar)][size_t(ac)] == '#';
  };
  std::vector<uint8_t> px(size_t(rows * cols), 0);
  auto at = [&](int r, int c) -> uint8_t& { return px[size_t(r * cols + c)]; };
  std::vector<bool> inked(px.size(), false);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (body(r, c)) {
        at(r, c) = uint8_t(largeBodySlot(r));
        inked[size_t(r * cols + c)] = true;
        continue;
      }
      const bool below = body(r + 1, c), right = body(r, c + 1);
      const bool above = body(r - 1, c), left = body(r, c - 1);
      if (!(below || right || above || left)) continue;
      uint8_t slot;
      if (style == Style::large) {
        slot = below ? 2 : right ? 3 : 4;
      } else {
        // The installer's edge is dark all round; only the top-left outer corners catch light.
        slot = (below && right) ? 3 : 4;
      }
      at(r, c) = slot;
      inked[size_t(r * cols + c)] = true;
    }
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (inked[size_t(r * cols + c)]) continue;
      for (int d = 1; d <= 2; ++d) {
        if (r - d >= 0 && c - d >= 0 && inked[size_t((r - d) * cols + (c - d))]) at(r, c) = 1;
      }
    }
  }
  Glyph g;
  g.rows = rows;
  g.cols = cols;
  g.pixels = std::move(px);
  return g;
}

Glyph deriveSmall(const std::vector<std::string>& art) {
  const int artRows = int(art.size());
  const int artCols = int(art[0].size());
  const int rows = artRows + 1;
  const int cols = artCols + 1;
  auto body = [&](int r, int c) {
    return r >= 0 && r < artRows && c >= 0 && c < artCols && art[size_t(r)][size_t(c)] == '#';
  };
  Glyph g;
  g.rows = rows;
  g.cols = cols;
  g.pixels.assign(size_t(rows * cols), 0);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      uint8_t v = 0;
      if (body(r, c)) {
        v = uint8_t(2 + r);
      } else if (body(r, c - 1) || body(r - 1, c - 1)) {
        v = 1;
      }
      g.pixels[size_t(r * cols + c)] = v;
    }
  }
  return g;
}

// A glyph is as tall as the lowest row it uses.
void trimBottom(Glyph& g) {
  while (g.rows > 1) {
    bool empty = true;
    for (int c = 0; c < g.cols; ++c)
      empty = empty && g.pixels[size_t((g.rows - 1) * g.cols + c)] == 0;
    if (!empty) break;
    --g.rows;
    g.pixels.resize(size_t(g.rows * g.cols));
  }
}

// A source read as the base of another keeps the other's style.
void parseFont(const std::string& path, Font& font, bool styleGiven = false) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  const std::string folder = path.substr(0, path.find_last_of('/') + 1);
  std::map<char, int> colours;
  std::string line;
  int lineNo = 0;

  struct Pending {
    std::vector<int> codes;
    bool raw = false;
    std::vector<std::string> art;
    std::string where;
  };
  std::optional<Pending> pending;

  auto finish = [&]() {
    if (!pending) return;
    const Pending& g = *pending;
    if (g.art.empty()) fail(g.where, "glyph without art");
    for (const std::string& row : g.art) {
      if (row.size() != g.art[0].size()) fail(g.where, "art rows differ in length");
    }
    if (!font.style) fail(g.where, "style must come before the first glyph");
    Glyph glyph;
    if (g.raw) {
      glyph.rows = int(g.art.size());
      glyph.cols = int(g.art[0].size());
      for (const std::string& row : g.art) {
        for (char ch : row) glyph.pixels.push_back(uint8_t(rawValue(ch, colours, g.where)));
      }
    } else {
      for (const std::string& row : g.art) {
        if (row.find_first_not_of(".#") != std::string::npos)
          fail(g.where, "art uses only . and #");
      }
      glyph = *font.style == Style::small ? deriveSmall(g.art) : deriveLarge(g.art, *font.style);
      trimBottom(glyph);
    }
    glyph.codes = g.codes;
    glyph.where = g.where;
    // A later definition of a code (a variant over its base) takes the code from the earlier.
    for (Glyph& old : font.glyphs) {
      std::erase_if(old.codes, [&](int c) {
        return std::find(glyph.codes.begin(), glyph.codes.end(), c) != glyph.codes.end();
      });
    }
    font.glyphs.push_back(std::move(glyph));
    pending.reset();
  };

  while (std::getline(in, line)) {
    ++lineNo;
    const std::string where = path + ":" + std::to_string(lineNo);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("//", 0) == 0) continue;
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) {
      finish();
      continue;
    }
    if (first == "style") {
      std::string name;
      words >> name;
      if (styleGiven) continue;
      font.style = name == "large"     ? Style::large
                   : name == "small"   ? Style::small
                   : name == "install" ? Style::install
                                       : (fail(where, "unknown style " + name), Style::large);
    } else if (first == "base") {
      std::string file;
      words >> file;
      finish();
      parseFont(folder + file, font, font.style.has_value());
    } else if (first == "colour") {
      std::string ch;
      int value = 0;
      if (!(words >> ch >> value) || ch.size() != 1) fail(where, "colour X N");
      colours[ch[0]] = value;
    } else if (first == "glyph") {
      finish();
      Pending g;
      g.where = where;
      std::string token;
      while (words >> token) {
        if (token == "raw") {
          g.raw = true;
          continue;
        }
        for (int c : codesOfToken(token, where)) g.codes.push_back(c);
      }
      if (g.codes.empty()) fail(where, "glyph without codes");
      pending = std::move(g);
    } else {
      if (!pending) fail(where, "art outside a glyph");
      pending->art.push_back(first);
    }
  }
  finish();
}

// The block: 209-word index, glyph-area size, glyph area. Unused glyphs are left out.
std::vector<uint8_t> buildBlock(const Font& font) {
  if (font.glyphs.empty()) throw std::runtime_error("font without glyphs");
  std::array<int, kCodeCount> offset{};
  offset.fill(-1);
  std::vector<uint8_t> area;
  for (size_t i = 0; i < font.glyphs.size(); ++i) {
    const Glyph& g = font.glyphs[i];
    if (g.codes.empty() && i != 0) continue;
    if (g.rows > kScratchSide || g.cols > kScratchSide || g.rows * g.cols > kMaxGlyphPixels) {
      fail(g.where, "glyph larger than the 30 x 30 scratch allows");
    }
    const int at = int(area.size());
    for (int c : g.codes) {
      if (c < kFirstCode || c > kLastCode)
        fail(g.where, "code " + std::to_string(c) + " has no glyph slot");
      if (offset[size_t(c - kFirstCode)] >= 0)
        fail(g.where, "code " + std::to_string(c) + " given twice");
      offset[size_t(c - kFirstCode)] = at;
    }
    area.push_back(uint8_t(g.rows));
    area.push_back(uint8_t(g.rows >> 8));
    area.push_back(uint8_t(g.cols));
    area.push_back(uint8_t(g.cols >> 8));
    area.insert(area.end(), g.pixels.begin(), g.pixels.end());
  }
  if (font.glyphs[0].cols != 6) fail(font.glyphs[0].where, "glyph 0 must be 6 wide");
  for (int c = kFirstCode; c <= kLastCode; ++c) {
    if (offset[size_t(c - kFirstCode)] < 0) {
      throw std::runtime_error("code " + std::to_string(c) + " has no glyph");
    }
  }
  if (area.size() + 2 * kCodeCount + 2 > 0xFFFF) throw std::runtime_error("font block over 64 KiB");
  std::vector<uint8_t> block;
  for (int o : offset) {
    block.push_back(uint8_t(o));
    block.push_back(uint8_t(o >> 8));
  }
  block.push_back(uint8_t(area.size()));
  block.push_back(uint8_t(area.size() >> 8));
  block.insert(block.end(), area.begin(), area.end());
  return block;
}

void writeCpp(const std::vector<uint8_t>& block, const std::string& source, const std::string& out,
              const std::string& function) {
  std::ofstream f(out);
  if (!f) throw std::runtime_error("cannot write " + out);
  f << "// Generated by fontgen from " << source << ": mend the art there, not here.\n"
    << "#include \"data/far.h\"\n#include \"data/fonts.h\"\n\nnamespace data {\nnamespace {\n"
    << "[[VPC_FAR_CONSTANT(" << function << ")]] constexpr uint8_t kBlock[] = {";
  for (size_t i = 0; i < block.size(); ++i) {
    f << (i % 20 == 0 ? "\n    " : " ") << int(block[i]) << ",";
  }
  f << "\n};\n}  // namespace\n\nstd::span<const uint8_t> " << function
    << "() { return kBlock; }\n\n}  // namespace data\n";
}

// --- Specimen: every glyph, then sample lines, recoloured with each slot table given.

struct Canvas {
  int rows, cols;
  std::vector<uint8_t> px;
  Canvas(int r, int c, uint8_t fill) : rows(r), cols(c), px(size_t(r * c), fill) {}
  void put(int r, int c, uint8_t v) {
    if (r >= 0 && r < rows && c >= 0 && c < cols) px[size_t(r * cols + c)] = v;
  }
};

int glyphOffset(const std::vector<uint8_t>& block, int code) {
  return block[size_t((code - kFirstCode) * 2)] | block[size_t((code - kFirstCode) * 2 + 1)] << 8;
}

// As drawText does it: recolour slots 0..15, transparent copy, advance by the glyph's cols.
int drawGlyph(Canvas& cv, const std::vector<uint8_t>& block, int code, int row, int col,
              const std::array<uint8_t, 16>& slots) {
  const int base = 420 + (code >= kFirstCode && code <= kLastCode ? glyphOffset(block, code) : 0);
  const int rows = block[size_t(base)] | block[size_t(base + 1)] << 8;
  const int cols = block[size_t(base + 2)] | block[size_t(base + 3)] << 8;
  if (code < kFirstCode || code > kLastCode) return cols;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      uint8_t v = block[size_t(base + 4 + r * cols + c)];
      if (v < 16) v = slots[v];
      if (v != 0) cv.put(row + r, col + c, v);
    }
  }
  return cols;
}

std::vector<int> codesOfText(const std::string& text) {
  std::vector<int> out;
  for (uint32_t u : decodeUtf8(text))
    out.push_back(u == ' ' ? 32 : cp866FromUnicode(u).value_or(32));
  return out;
}

void writePng(const Canvas& cv, const std::string& out, int scale) {
  FILE* f = std::fopen(out.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + out);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    throw std::runtime_error("libpng failed on " + out);
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(cv.cols * scale), png_uint_32(cv.rows * scale), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> line(size_t(cv.cols * scale * 3));
  for (int r = 0; r < cv.rows * scale; ++r) {
    for (int c = 0; c < cv.cols * scale; ++c) {
      const uint8_t v = cv.px[size_t((r / scale) * cv.cols + c / scale)];
      for (int k = 0; k < 3; ++k) {
        const int six = data::defaultPalette[size_t(v * 3 + k)];
        line[size_t(c * 3 + k)] = uint8_t((six << 2) | (six >> 4));
      }
    }
    png_write_row(png, line.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

std::array<uint8_t, 16> parseSlots(const std::string& hex) {
  if (hex.size() != 32) throw std::runtime_error("--slots takes 32 hex digits");
  std::array<uint8_t, 16> s{};
  for (size_t i = 0; i < 16; ++i) s[i] = uint8_t(std::stoi(hex.substr(i * 2, 2), nullptr, 16));
  return s;
}

void writeSpecimen(const std::vector<uint8_t>& block, bool large,
                   const std::vector<std::array<uint8_t, 16>>& slotTables, uint8_t background,
                   const std::string& out, int scale) {
  const int lineHeight = large ? 22 : 10;
  const int perRow = large ? 16 : 32;
  const std::vector<std::string> samples =
      large ? std::vector<std::string>{"Yes No Quit Save Show VORNA", "(delay-   min) Really quit?",
                                       "Screen blank delay: 1 2 3 4 5 6 7 8 9",
                                       "The quick brown fox jumps over the lazy dog.",
                                       "Installation complete. Good Bye !"}
            : std::vector<std::string>{"THIS IS NOT A SCREENSAVER,",
                                       "THIS IS A DEMONSTRATION ONLY.",
                                       "Version 1.0  Press any key to continue...",
                                       "The quick brown fox jumps over the lazy dog.",
                                       "СЪЕШЬ ЖЕ ЕЩЁ ЭТИХ МЯГКИХ ФРАНЦУЗСКИХ БУЛОК",
                                       "съешь же ещё этих мягких французских булок, да выпей чаю."};
  const int glyphRows = (kCodeCount + perRow - 1) / perRow;
  const int blockHeight = (glyphRows + int(samples.size())) * lineHeight + 8;
  const int cellWidth = large ? 20 : 9;
  int width = perRow * cellWidth + 16;
  Canvas measure(1, 1, 0);
  for (const std::string& s : samples) {
    int w = 8;
    for (int code : codesOfText(s)) w += drawGlyph(measure, block, code, -100, 0, slotTables[0]);
    width = std::max(width, w + 8);
  }
  Canvas cv(blockHeight * int(slotTables.size()), width, background);
  for (size_t t = 0; t < slotTables.size(); ++t) {
    int row = int(t) * blockHeight + 4;
    for (int code = kFirstCode; code <= kLastCode; ++code) {
      const int i = code - kFirstCode;
      drawGlyph(cv, block, code, row + (i / perRow) * lineHeight, 8 + (i % perRow) * cellWidth,
                slotTables[t]);
    }
    row += glyphRows * lineHeight;
    for (const std::string& s : samples) {
      int col = 8;
      for (int code : codesOfText(s)) col += drawGlyph(cv, block, code, row, col, slotTables[t]);
      row += lineHeight;
    }
  }
  writePng(cv, out, scale);
}

int run(const std::vector<std::string>& args) {
  if (args.size() >= 4 && args[0] == "block") {
    Font font;
    parseFont(args[1], font);
    writeCpp(buildBlock(font), args[1].substr(args[1].find_last_of('/') + 1), args[2], args[3]);
    return 0;
  }
  if (args.size() >= 3 && args[0] == "specimen") {
    Font font;
    parseFont(args[1], font);
    int scale = 1;
    uint8_t background = 106;
    std::vector<std::array<uint8_t, 16>> slots;
    for (size_t i = 3; i + 1 < args.size(); i += 2) {
      if (args[i] == "--scale")
        scale = std::stoi(args[i + 1]);
      else if (args[i] == "--slots")
        slots.push_back(parseSlots(args[i + 1]));
      else if (args[i] == "--background")
        background = uint8_t(std::stoi(args[i + 1]));
      else
        throw std::runtime_error("unknown option " + args[i]);
    }
    if (slots.empty()) slots.push_back(parseSlots("000102030405060708090A0B0C0D0E0F"));
    writeSpecimen(buildBlock(font), *font.style != Style::small, slots, background, args[2], scale);
    return 0;
  }
  std::cerr << "usage: fontgen block SOURCE OUT.cpp FUNCTION\n"
               "       fontgen specimen SOURCE OUT.png [--scale N] [--slots HEX32]... "
               "[--background N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "fontgen: " << e.what() << "\n";
    return 1;
  }
}
