// Indexed pictures from text art: every file in data/art/ becomes constant Images, and on
// request a preview PNG of them in the default palette.
// Usage: artgen cpp ART OUT.cpp
//        artgen png ART OUT.png [--scale N]
//
// The art file, line by line ('#' starts a comment line before the first picture, "# " after
// it):
//   header PATH                 the header that declares kNAMERows, kNAMECols and NAMEImage
//   colour CHAR INDEX [note]    picture character CHAR is palette index INDEX
//   ramp CHARS FIRST [note]     the i-th of CHARS is index FIRST + i (a ramp's shades)
//   bands WIDTH INDEX...        '/' is a diagonal banded background: band (row + column) /
//                               WIDTH, through the listed colours in turn
//   picture NAME [INDEX]        the lines that follow, up to the next "picture", are its
//                               pixel rows, one character per pixel
// A picture NAME gives `const std::array<uint8_t, 4 + kNAMERows * kNAMECols> NAMEImage`, the
// rows and cols words (low byte first) and then the pixels, row by row. Pictures NAME 0,
// NAME 1, ... of one size (the frames of an animation) give one array of them, NAMEImages,
// of kNAMECount pictures.
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/palette.h"

namespace {

// One picture as it passes through the tool. readArt collects rows as text while it reads, and
// fills pixels (row by row, one palette index each) only once the whole file is in, so pixels
// stays empty until then.
struct Picture {
  std::string name;
  int index = -1;  // place in its family of frames, or -1 for a single picture
  std::vector<std::string> rows;
  std::vector<uint8_t> pixels;
  // The first row stands for all, because readArt refuses a later row of another length.
  size_t cols() const { return rows.empty() ? 0 : rows[0].size(); }
};

// Everything read from one art file. The colours and bands are shared by all its pictures and are
// complete before the first one, since key lines are read only up to there.
struct Art {
  std::string header;
  std::map<char, int> colours;
  int bandWidth = 0;
  std::vector<int> bandColours;
  std::vector<Picture> pictures;
};

// Ends the run from any depth: main catches the exception, prints the message and returns 1.
[[noreturn]] void fail(const std::string& message) {
  throw std::runtime_error(message);
}

// Reads a whole word as an index; where is the "path:line: " prefix for the message. When stoi
// throws, v stays -1 and the range check refuses the word, an empty one included. For "12x" used
// is 2 but the word has 3 characters, so trailing junk is refused too.
int paletteIndex(const std::string& where, const std::string& word) {
  size_t used = 0;
  int v = -1;
  try {
    v = std::stoi(word, &used);
  } catch (const std::exception&) {
  }
  if (used != word.size() || v < 0 || v > 255) fail(where + "'" + word + "' is no index 0..255");
  return v;
}

// The name becomes part of C++ identifiers in the generated source, hence letters, digits and '_'
// with no digit first. The casts keep negative char values out of the ctype functions, where they
// are undefined.
bool validName(const std::string& name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// Gives a character its one colour, for both colour and ramp lines. '/' is kept for the bands, and
// a second definition is an error rather than a silent replacement.
void defineColour(Art& art, const std::string& where, char symbol, int index) {
  if (symbol == '/' || std::isspace(static_cast<unsigned char>(symbol))) {
    fail(where + "'" + std::string(1, symbol) + "' cannot be a colour character");
  }
  if (art.colours.count(symbol) != 0) {
    fail(where + "'" + std::string(1, symbol) + "' has a colour already");
  }
  art.colours[symbol] = index;
}

// Handles one line of the part before the first picture. Words left over after the expected ones
// are ignored, which is what allows a note; a bands line has no room for one, as each further word
// must be an index.
void readKeyLine(Art& art, const std::string& where, const std::string& line) {
  std::istringstream words(line);
  std::string keyword, a, b;
  words >> keyword;
  if (keyword == "header") {
    words >> art.header;
    if (art.header.empty()) fail(where + "expected: header PATH");
  } else if (keyword == "colour") {
    words >> a >> b;
    if (a.size() != 1) fail(where + "expected: colour CHAR INDEX");
    defineColour(art, where, a[0], paletteIndex(where, b));
  } else if (keyword == "ramp") {
    words >> a >> b;
    const int first = paletteIndex(where, b);
    // The last shade must still be an index: four characters from 252 end at 255 and pass, from
    // 253 they would end at 256 and fail.
    if (a.empty() || first + int(a.size()) - 1 > 255) fail(where + "expected: ramp CHARS FIRST");
    for (size_t i = 0; i < a.size(); ++i) defineColour(art, where, a[i], first + int(i));
  } else if (keyword == "bands") {
    words >> art.bandWidth;
    std::string index;
    while (words >> index) art.bandColours.push_back(paletteIndex(where, index));
    if (art.bandWidth < 1 || art.bandColours.empty()) {
      fail(where + "expected: bands WIDTH INDEX...");
    }
  } else {
    fail(where + "unknown keyword '" + keyword + "'");
  }
}

// Reads in two passes: the loop sorts lines into key lines, picture headings and pixel rows, then
// the checks below it turn characters into indices. An Art that is returned has a header, at least
// one picture, and pixels for every row and column.
Art readArt(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail("cannot read " + path);
  Art art;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    const std::string where = path + ":" + std::to_string(lineNumber) + ": ";
    // In a file with CR LF line ends the CR would otherwise count as one more pixel in each row.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The keyword must stand alone or be followed by white space, so a pixel row such as
    // "pictures" is not taken for a heading. A bare "picture" gets in and fails for want of a
    // name.
    if (line.rfind("picture", 0) == 0 &&
        (line.size() == 7 || std::isspace(static_cast<unsigned char>(line[7])))) {
      std::istringstream words(line.substr(7));
      Picture picture;
      words >> picture.name;
      if (!validName(picture.name)) fail(where + "expected: picture NAME [INDEX] (a C++ name)");
      std::string index;
      if (words >> index) picture.index = paletteIndex(where, index);
      // Finds the number this frame must have. With no earlier picture of the name, expected stays
      // -1 and the test below asks for 0; after frames 0 and 1 it is 2. Other pictures may stand
      // between the frames, but a name cannot be both a single picture and a family.
      int expected = -1;
      for (const Picture& p : art.pictures) {
        if (p.name != picture.name) continue;
        if (p.index < 0 || picture.index < 0) {
          fail(where + "picture '" + picture.name + "' is there already");
        }
        expected = p.index + 1;
      }
      if (picture.index >= 0 && picture.index != std::max(expected, 0)) {
        fail(where + "frames of '" + picture.name + "' must be numbered 0, 1, ... in order");
      }
      art.pictures.push_back(picture);
    } else if (!art.pictures.empty()) {
      // '#' may be a picture character: between pictures only "# " starts a comment.
      if (line.empty() || line.rfind("# ", 0) == 0) continue;
      Picture& picture = art.pictures.back();
      if (!picture.rows.empty() && line.size() != picture.rows[0].size()) {
        fail(where + "row of " + std::to_string(line.size()) + " pixels in a picture " +
             std::to_string(picture.rows[0].size()) + " wide");
      }
      // The row is kept untrimmed. White space can never have a colour, so a blank inside a row is
      // reported when the pixels are made.
      picture.rows.push_back(line);
    } else if (!line.empty() && line[0] != '#') {
      readKeyLine(art, where, line);
    }
  }
  if (art.header.empty()) fail(path + ": no header line");
  if (art.pictures.empty()) fail(path + ": no picture");
  for (Picture& picture : art.pictures) {
    if (picture.rows.empty()) fail(path + ": picture '" + picture.name + "' has no rows");
    // The 4 bytes for the rows and cols words count too: 200 rows of 320 give 64004 and pass.
    if (picture.rows.size() * picture.cols() + 4 > 65535) {
      fail(path + ": picture '" + picture.name + "' is larger than an Image can be");
    }
    for (size_t r = 0; r < picture.rows.size(); ++r) {
      for (size_t c = 0; c < picture.cols(); ++c) {
        const char symbol = picture.rows[r][c];
        if (symbol == '/') {
          if (art.bandColours.empty()) fail(path + ": '/' used without a bands line");
          // With width 4 and three colours, row 5 column 9 gives 14 / 4 = 3, and 3 % 3 = 0: the
          // first colour again. The width cannot be 0 here, as readKeyLine refuses a bands line
          // with less than 1.
          const size_t band = (r + c) / size_t(art.bandWidth) % art.bandColours.size();
          picture.pixels.push_back(uint8_t(art.bandColours[band]));
        } else if (auto it = art.colours.find(symbol); it != art.colours.end()) {
          picture.pixels.push_back(uint8_t(it->second));
        } else {
          fail(path + ": picture '" + picture.name + "' row " + std::to_string(r) +
               ": character '" + std::string(1, symbol) + "' has no colour");
        }
      }
    }
  }
  // All frames of a family become elements of one std::array type, so they need one size. Single
  // pictures have index -1 and find no frame 0 to compare with.
  for (const Picture& picture : art.pictures) {
    for (const Picture& first : art.pictures) {
      if (first.name == picture.name && first.index == 0 &&
          (first.rows.size() != picture.rows.size() || first.cols() != picture.cols())) {
        fail(path + ": frame " + std::to_string(picture.index) + " of '" + picture.name +
             "' differs in size from frame 0");
      }
    }
  }
  return art;
}

void pixelRows(std::ostringstream& out, const Picture& p, const char* indent) {
  const size_t rows = p.rows.size(), cols = p.cols();
  // Low byte first: 320 columns are written as 64, 1.
  out << indent << (rows & 0xFF) << ", " << (rows >> 8) << ", " << (cols & 0xFF) << ", "
      << (cols >> 8) << ",  // rows, cols\n";
  for (size_t r = 0; r < rows; ++r) {
    out << indent;
    for (size_t c = 0; c < cols; ++c) out << int(p.pixels[r * cols + c]) << ", ";
    out << "\n";
  }
}

// A picture of a kilobyte or more goes into a far segment of the DOS executables (data/far.h);
// the small ones (the logo, the knob) stay in the data group.
std::string farMark(const std::string& name, size_t pixels) {
  return pixels >= 1024 ? "[[VPC_FAR_CONSTANT(" + name + ")]] " : "";
}

std::string cppOf(const Art& art, const std::string& source) {
  std::ostringstream out;
  out << "// Generated by artgen from " << source << ": edit the art, not this file.\n"
      << "#include \"data/far.h\"\n#include \"" << art.header << "\"\n\nnamespace data {\n";
  for (const Picture& p : art.pictures) {
    const std::string n = p.name;
    // Built by appending: GCC 12 at -O3 reads a false overlap into operator+ here (-Wrestrict).
    std::string k = "k";
    k += char(std::toupper(uint8_t(n[0])));
    k.append(n, 1);
    const std::string sizes = "static_assert(" + k + "Rows == " + std::to_string(p.rows.size()) +
                              " && " + k + "Cols == " + std::to_string(p.cols());
    const std::string type = "std::array<uint8_t, 4 + " + k + "Rows * " + k + "Cols>";
    if (p.index < 0) {
      out << "\n"
          << sizes << ", \"the art's size differs from " << art.header << "\");\n"
          << farMark(n + "Image", p.rows.size() * p.cols()) << "const " << type << " " << n
          << "Image = {\n";
      pixelRows(out, p, "    ");
      out << "};\n";
      continue;
    }
    if (p.index != 0) continue;
    size_t count = 0;
    for (const Picture& q : art.pictures) count += q.name == n;
    out << "\n"
        << sizes << " && " << k << "Count == " << count << ", \"the art's size differs from "
        << art.header << "\");\n"
        << farMark(n + "Images", count * p.rows.size() * p.cols()) << "const std::array<" << type
        << ", " << k << "Count> " << n << "Images = {{\n";
    for (const Picture& q : art.pictures) {
      if (q.name != n) continue;
      out << "    {  // " << n << " " << q.index << "\n";
      pixelRows(out, q, "        ");
      out << "    },\n";
    }
    out << "}};\n";
  }
  out << "\n}  // namespace data\n";
  return out.str();
}

// The width starts at the left margin of 2; previewOf adds each picture's columns and a gap of 2
// after it.
struct Canvas {
  size_t width = 2, height = 0;
  std::vector<uint8_t> px;
};

// The pictures side by side on a grey ground, two pixels apart.
Canvas previewOf(const Art& art) {
  Canvas cv;
  for (const Picture& p : art.pictures) {
    cv.width += p.cols() + 2;
    cv.height = std::max(cv.height, p.rows.size());
  }
  // Two rows above and two below the tallest picture. Pictures 16 and 8 wide, the taller 16 high,
  // make a canvas of 30 by 20.
  cv.height += 4;
  cv.px.assign(cv.width * cv.height, 8 + 3);
  size_t left = 2;
  for (const Picture& p : art.pictures) {
    for (size_t r = 0; r < p.rows.size(); ++r) {
      for (size_t c = 0; c < p.cols(); ++c) {
        cv.px[(r + 2) * cv.width + left + c] = p.pixels[r * p.cols() + c];
      }
    }
    left += p.cols() + 2;
  }
  return cv;
}

void writePng(const Canvas& cv, const std::string& path, size_t scale) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) fail("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handlers given, libpng reports a failure by jumping back here, so this must be
  // set before the first call that writes.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    fail("libpng failed on " + path);
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(cv.width * scale), png_uint_32(cv.height * scale), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> line(cv.width * scale * 3);
  for (size_t r = 0; r < cv.height * scale; ++r) {
    for (size_t c = 0; c < cv.width * scale; ++c) {
      // Dividing by the scale repeats each pixel in both directions: at scale 3, output rows 6 to
      // 8 all come from canvas row 2.
      const uint8_t v = cv.px[(r / scale) * cv.width + c / scale];
      for (size_t k = 0; k < 3; ++k) {
        const int six = data::defaultPalette[v * 3 + k];
        // Widens six bits to eight by repeating the top two below, so that 63 becomes 255 and not
        // 252, while 0 stays 0.
        line[c * 3 + k] = uint8_t((six << 2) | (six >> 4));
      }
    }
    png_write_row(png, line.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

int usage() {
  std::cerr << "usage: artgen cpp ART OUT.cpp\n       artgen png ART OUT.png [--scale N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  const std::string mode = argv[1], artPath = argv[2], out = argv[3];
  try {
    // The art is read and checked before the output is opened, so a mistake in it leaves an
    // existing output file as it was.
    const Art art = readArt(artPath);
    if (mode == "cpp" && argc == 4) {
      // Only the file name goes into the generated comment, so the text does not depend on the
      // directory given on the command line.
      const size_t slash = artPath.find_last_of('/');
      const std::string source = slash == std::string::npos ? artPath : artPath.substr(slash + 1);
      std::ofstream file(out);
      file << cppOf(art, "data/art/" + source);
      // Writing to a stream that did not open does nothing and leaves it failed, so this one test
      // covers the open as well.
      if (!file) fail("cannot write " + out);
    } else if (mode == "png" && (argc == 4 || (argc == 6 && std::string(argv[4]) == "--scale"))) {
      // A word that is no number makes stoi throw, which ends in the handler below like any other
      // error.
      const int scale = argc == 6 ? std::stoi(argv[5]) : 1;
      if (scale < 1 || scale > 32) fail("--scale takes 1..32");
      writePng(previewOf(art), out, size_t(scale));
    } else {
      return usage();
    }
  } catch (const std::exception& e) {
    std::cerr << "artgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
