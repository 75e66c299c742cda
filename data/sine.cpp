// 100 x sin, rounded, except at 2, 13 and 14 degrees, which hold 4, 23 and 25: the programs
// were tuned with these values, so they stay.
#include "data/sine.h"

namespace data {

// clang-format off
constexpr std::array<int8_t, 91> sineTable = {
    0,  2,  4,  5,  7,  9,  10, 12, 14, 16,   // 0..9
    17, 19, 21, 23, 25, 26, 28, 29, 31, 33,   // 10..19
    34, 36, 37, 39, 41, 42, 44, 45, 47, 48,   // 20..29
    50, 52, 53, 54, 56, 57, 59, 60, 62, 63,   // 30..39
    64, 66, 67, 68, 69, 71, 72, 73, 74, 75,   // 40..49
    77, 78, 79, 80, 81, 82, 83, 84, 85, 86,   // 50..59
    87, 87, 88, 89, 90, 91, 91, 92, 93, 93,   // 60..69
    94, 95, 95, 96, 96, 97, 97, 97, 98, 98,   // 70..79
    98, 99, 99, 99, 99, 100, 100, 100, 100, 100,  // 80..89
    100,                                      // 90
};
// clang-format on

}  // namespace data
