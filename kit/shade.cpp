// Light-map shading: every pixel moves along its own 8-shade ramp by the light map's shade.
#include <algorithm>

#include "kit/lines.h"
#include "kit/surface.h"
#include "machine/cost.h"

namespace kit {

void shadeImage(Process& p, FarPtr target, FarPtr lightMap) {
  const Surface t = surfaceOf(p, target);
  const Surface light = surfaceOf(p, lightMap);
  const int32_t rows = t.rows < light.rows ? t.rows : light.rows;
  const int32_t cols = t.cols < light.cols ? t.cols : light.cols;
  for (int32_t i = 0; i < rows; ++i) {
    uint8_t* pixel = t.row(i);
    const uint8_t* shade = light.row(i);
    for (int32_t j = 0; j < cols; ++j) {
      const int32_t e = pixel[j], f = shade[j];
      if (e == 0 || f == 0) continue;
      const int32_t base = (e / 8) * 8;
      pixel[j] = uint8_t(std::clamp(e + f % 8 - 4, base, base + 7));
    }
  }
  p.m.spend(machine::cost::drawing(uint64_t(rows > 0 && cols > 0 ? rows * cols : 0)));
}

}  // namespace kit
