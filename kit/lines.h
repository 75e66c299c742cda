#pragma once
// Lines, trapezoids, rectangles and shading into any Image or the Screen.
#include <cstdint>

#include "kit/image.h"

namespace kit {

// The machine time drawLine spends on a line between these end points.
uint64_t lineNanos(int16_t row1, int16_t col1, int16_t row2, int16_t col2);
void drawLine(Process& p, int16_t colour, int16_t row1, int16_t col1, int16_t row2, int16_t col2,
              FarPtr target);
void fillTrapezoid(Process& p, int16_t colour, int16_t topRow, int16_t topLeftCol,
                   int16_t topRightCol, int16_t bottomRow, int16_t bottomLeftCol,
                   int16_t bottomRightCol, FarPtr target);
void fillRect(Process& p, int16_t colour, int16_t rows, int16_t cols, FarPtr target, int16_t row,
              int16_t col);
void shadeImage(Process& p, FarPtr target, FarPtr lightMap);

}  // namespace kit
