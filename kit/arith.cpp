// Degree trigonometry, the rounded multiply-divide and the small integer helpers.
#include "kit/arith.h"

#include <utility>

#include "data/sine.h"

namespace kit {

namespace {
int16_t sineOf(int32_t angle) {
  // Taken in 32 bits, so an angle near the top of the 16-bit range cannot wrap; angles below
  // -360 are folded the same way instead of reaching outside the table.
  int32_t a = (angle + 360) % 360;
  if (a < 0) a += 360;
  if (a <= 90) return data::sineTable[a];
  if (a <= 180) return data::sineTable[180 - a];
  if (a <= 270) return int16_t(-data::sineTable[a - 180]);
  return int16_t(-data::sineTable[360 - a]);
}
}  // namespace

int16_t sinDeg(int16_t angle) {
  return sineOf(angle);
}

int16_t cosDeg(int16_t angle) {
  return sineOf(int32_t{angle} + 90);
}

int16_t signOf(int16_t x) {
  return x < 0 ? int16_t(-1) : int16_t(1);
}

int16_t minOf(int16_t a, int16_t b) {
  return a <= b ? a : b;
}

int16_t sortKeys(int16_t* keys, int16_t* companionA, int16_t* companionB, int16_t count,
                 int16_t dropDuplicates) {
  int16_t* const arrays[] = {keys, companionA, companionB};
  int16_t last = int16_t(count - 1);
  bool changed = true;
  while (changed) {
    changed = false;
    for (int16_t i = 0; i < last; ++i) {
      if (dropDuplicates == 1 && keys[i] == keys[i + 1]) {
        for (int16_t* a : arrays) {
          if (a == nullptr) continue;
          for (int16_t j = int16_t(i + 1); j < last; ++j) a[j] = a[j + 1];
        }
        last = int16_t(last - 1);
        changed = true;
      }
      if (keys[i + 1] < keys[i]) {
        for (int16_t* a : arrays) {
          if (a != nullptr) std::swap(a[i], a[i + 1]);
        }
        changed = true;
      }
    }
  }
  return int16_t(last + 1);
}

}  // namespace kit
