/*
 * Maps six option characters to ready-to-use numbers and enum values through range checks and
 * comparison chains. There is no error result, and all six bytes are read up front, so the pointer
 * must reach six readable ones.
 */
#include "figures/settings.h"

namespace figures {

Settings decodeSettings(const uint8_t* sixCharacters) {
  const uint8_t speed = sixCharacters[0];
  const uint8_t sizeRange = sixCharacters[1];
  const uint8_t diameters = sixCharacters[2];
  const uint8_t number = sixCharacters[3];
  const uint8_t background = sixCharacters[4];
  const uint8_t clearScreen = sixCharacters[5];
  Settings s;

  const uint8_t speedDigit = (speed < '0' || speed > '9') ? uint8_t('6') : speed;
  // '9' gives no wait and '0' gives 27000, which fits uint16_t; the fallback '6' gives (9 - 6) *
  // 3000 = 9000.
  s.stepDelayMicros = uint16_t((9 - (speedDigit - '0')) * 3000);

  // Middle size first, on every call, so a repeated decode never keeps an earlier size.
  s.xAmplitudeMax = 70;
  s.yAmplitudeMax = 40;
  if (sizeRange == '0') {
    s.xAmplitudeMax = 55;
    s.yAmplitudeMax = 35;
  } else if (sizeRange == '1') {
    s.xAmplitudeMax = 90;
    s.yAmplitudeMax = 60;
  }

  // Integer division rounds down: '0' yields radii 1 to 3, '1' yields 3 to 7, anything else 1 to
  // 7.
  s.radiusMin = 1;
  s.radiusMax = kBeadSize / 2;
  if (diameters == '0') {
    s.radiusMin = 1;
    s.radiusMax = kBeadSize / 4;
  } else if (diameters == '1') {
    s.radiusMin = kBeadSize / 4;
    s.radiusMax = kBeadSize / 2;
  }

  s.figureCount = number == '1'   ? FigureCount::One
                  : number == '2' ? FigureCount::Two
                                  : FigureCount::Random;
  s.background = background == '0'   ? Background::Black
                 : background == '1' ? Background::Pattern
                                     : Background::Random;
  s.clearScreen = clearScreen == '0'   ? ClearScreen::Never
                  : clearScreen == '1' ? ClearScreen::Always
                                       : ClearScreen::Random;
  return s;
}

}  // namespace figures
