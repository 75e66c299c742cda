/*
 * Turns digit drawings into images at compile time and lists them in one table, so nothing is
 * decoded at run time. tile() writes a four-byte header, rows then columns with the low byte
 * first, and puts one byte per digit behind it. The arrays have static storage, so the spans in
 * patternTiles stay valid for the whole run and copy no pixels.
 */
#include "data/patterns.h"

#include <cstddef>

namespace data {

// Not constexpr and defined nowhere: a tile that reaches it while made at compile time stops
// the build there (a throw would do the same, but the DOS build has no exceptions).
void badTile(const char* why);

namespace {

// One hexadecimal digit a pixel, rows top to bottom separated by blanks, as the tiles are drawn.
template <uint16_t Rows, uint16_t Cols, size_t N>
constexpr std::array<uint8_t, 4 + Rows * Cols> tile(const char (&rows)[N]) {
  std::array<uint8_t, 4 + Rows * Cols> image{};
  image[0] = uint8_t(Rows);
  image[1] = uint8_t(Rows >> 8);
  image[2] = uint8_t(Cols);
  image[3] = uint8_t(Cols >> 8);
  size_t pixel = 0;
  // Stops one short of N, which counts the literal's closing zero. Blanks are skipped, so Cols and
  // not the blanks decides where a row ends.
  for (size_t i = 0; i + 1 < N; ++i) {
    const char c = rows[i];
    if (c == ' ') continue;
    const int value = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
    // Tested before the store, so a surplus digit cannot write past the image: an 8 x 8 tile
    // refuses its 65th.
    if (value < 0 || pixel >= size_t{Rows} * Cols) badTile("bad digit or too many pixels");
    image[4 + pixel++] = uint8_t(value);
  }
  if (pixel != size_t{Rows} * Cols) badTile("too few pixels");
  return image;
}

constexpr auto kTile0 = tile<18, 18>(
    "112233444444433221 123344555555544332 233455666666655433 234556677777665543 "
    "345567788888776554 345678899999887654 4566789aaaaa987665 456789aabbbaa98765 "
    "456789abcccba98765 456789abcdcba98765 456789abcccba98765 456789aabbbaa98765 "
    "4566789aaaaa987665 345678899999887654 345567788888776554 234556677777665543 "
    "233455666666655433 123344555555544332");
// Each row is the one above moved left by one pixel, and the last leads back to the first, so the
// diagonal bands repeat without a seam.
constexpr auto kTile1 = tile<14, 14>(
    "45566771122334 55667711223344 56677112233445 66771122334455 67711223344556 "
    "77112233445566 71122334455667 11223344556677 12233445566771 22334455667711 "
    "23344556677112 33445566771122 34455667711223 44556677112233");
constexpr auto kTile2 = tile<8, 20>(
    "77222177777777771112 77122277777777772111 11112227711117722211 11177222111111222771 "
    "77777721117712227777 77777711127722217777 22277111222222111772 22221117722227711122");
constexpr auto kTile3 = tile<10, 10>(
    "1232111411 2252211611 3575346864 2252211611 1232111411 1141112321 1161122522 "
    "4686435753 1161122522 1141112321");
constexpr auto kTile4 = tile<6, 18>(
    "cc3311133cc5566655 cc3122213cc5677765 cc1224221cc6778776 cc1244421cc6788876 "
    "cc1224221cc6778776 cc3122213cc5677765");
constexpr auto kTile5 = tile<9, 16>(
    "1123211234454432 1223221234555432 2234322234454432 2344432223323322 3445443222222222 "
    "3455543211232112 3445443212232212 2332332222343222 2222222223444322");
// The lower five rows are the upper five with their left and right halves swapped; an edit to one
// half needs its twin. kTile8 is built likewise from six and six.
constexpr auto kTile6 = tile<10, 12>(
    "122322144544 123332145554 122322144544 221412211211 214441222222 144544122322 "
    "145554123332 144544122322 211211221412 222222214441");
constexpr auto kTile7 =
    tile<8, 8>("11121113 11242115 12646211 24464421 12646211 11242115 11121113 35111537");
constexpr auto kTile8 = tile<12, 12>(
    "122322122322 223432222222 233433222522 344344325552 233433222522 223432222222 "
    "122322122322 222222223432 222522233433 325552344344 222522233433 222222223432");
constexpr auto kTile9 =
    tile<8, 8>("12221333 22422151 24642575 22422151 12221333 31513383 35753898 31513383");
constexpr auto kTile10 =
    tile<6, 10>("1111111111 2211122232 2114112333 1145411232 1455541121 4445444111");

}  // namespace

// A tile's number is its place here, so reordering changes which pattern an index gives.
const std::array<std::span<const uint8_t>, kPatternTileCount> patternTiles = {
    kTile0, kTile1, kTile2, kTile3, kTile4, kTile5, kTile6, kTile7, kTile8, kTile9, kTile10};

}  // namespace data
