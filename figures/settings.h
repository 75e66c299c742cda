#pragma once
// The six animation characters of the parameter string (speed, size range, diameters, number,
// background, clear screen) and their decoded form.
#include <cstdint>

namespace figures {

// Side of a bead picture; the radius limits are derived from it.
constexpr int16_t kBeadSize = 15;

enum class FigureCount : uint8_t { One, Two, Random };
enum class Background : uint8_t { Black, Pattern, Random };
enum class ClearScreen : uint8_t { Always, Never, Random };

struct Settings {
  uint16_t stepDelayMicros = 9000;  // waited after every one-degree step
  int16_t xAmplitudeMax = 70;       // largest horizontal amplitude of one path term
  int16_t yAmplitudeMax = 40;       // largest vertical amplitude of one path term
  int16_t radiusMin = 1;
  int16_t radiusMax = kBeadSize / 2;
  FigureCount figureCount = FigureCount::Random;
  Background background = Background::Random;
  ClearScreen clearScreen = ClearScreen::Random;
  friend bool operator==(const Settings&, const Settings&) = default;
};

// Decodes the six characters of positions 2 to 7, in that order. Every character is judged on
// its own; one that is not recognised (a zero byte for an absent one, too) takes the default.
Settings decodeSettings(const uint8_t* sixCharacters);
inline Settings decodeSettings(const char* sixCharacters) {
  return decodeSettings(reinterpret_cast<const uint8_t*>(sixCharacters));
}

}  // namespace figures
