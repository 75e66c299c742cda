#pragma once
// The order in which the 25 positions of a 5 x 5 cell are revealed by the dissolve.
#include <array>
#include <cstdint>

namespace data {

struct CellOffset {
  uint8_t row;
  uint8_t col;
};

extern const std::array<CellOffset, 25> dissolveOrder;

}  // namespace data
