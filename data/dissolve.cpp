#include "data/dissolve.h"

namespace data {

// clang-format off
constexpr std::array<CellOffset, 25> dissolveOrder = {{
    {1, 2}, {3, 0}, {4, 3}, {1, 1}, {3, 2}, {0, 1}, {2, 1}, {4, 1}, {1, 4}, {4, 0},
    {1, 3}, {4, 2}, {2, 3}, {0, 3}, {3, 4}, {2, 4}, {2, 0}, {0, 2}, {0, 4}, {2, 2},
    {0, 0}, {3, 3}, {1, 0}, {3, 1}, {4, 4},
}};
// clang-format on

}  // namespace data
