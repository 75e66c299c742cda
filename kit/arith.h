#pragma once
// 16-bit integer geometry: degree sine and cosine, rounded multiply-divide, small helpers, the
// key sort, the random generator and the few text operations.
#include <cstdint>

#include "platform/process.h"

namespace kit {

int16_t sinDeg(int16_t angle);
int16_t cosDeg(int16_t angle);
int16_t roundDiv(int32_t dividend, int16_t divisor);
int16_t mulDiv(int16_t a, int16_t b, int16_t c);
int16_t absValue(int16_t x);
int16_t signOf(int16_t x);
int16_t maxOf(int16_t a, int16_t b);
int16_t minOf(int16_t a, int16_t b);
// Companion arrays may be null.
int16_t sortKeys(int16_t* keys, int16_t* companionA, int16_t* companionB, int16_t count,
                 int16_t dropDuplicates);
int16_t randomIn(platform::Process& p, int16_t low, int16_t high);
int16_t stringLength(const char* text);
int16_t sameText(const char* a, const char* b, int16_t n);
int16_t containsText(const char* needle, const char* haystack);
// buffer holds at least 83 bytes.
int16_t readTextLine(platform::Process& p, uint16_t file, char* buffer);

}  // namespace kit
