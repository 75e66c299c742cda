#pragma once
// SETVORNA.EXE's program-wide state: the seven parameter characters, the GO.BAT buffer, the two
// backing images and the selections the menus keep for the whole run.
#include <array>
#include <cstdint>
#include <string>

#include "kit/program.h"

namespace setup {

// Places of the parameter string's characters, position 1 (the blank delay) at 0.
enum Position : uint8_t {
  kDelay,
  kSpeed,
  kSizeRange,
  kDiameters,
  kNumber,
  kBackground,
  kClearScreen,
};
constexpr int kParameterCount = 7;
constexpr size_t kGoBatBufferBytes = 30;

struct SetupProgram : kit::Program {
  using kit::Program::Program;
  // Each a digit '0'..'9' or a space; never decoded here, only shown, changed and written.
  std::array<uint8_t, kParameterCount> parameters{};
  // The first bytes of GO.BAT as read; offsets 6 to 14 are filled again when saving.
  std::array<uint8_t, kGoBatBufferBytes> goBatBuffer{};
  platform::FarPtr mainMenuBacking{};    // the screen as the main menu last returned a choice
  platform::FarPtr parametersBacking{};  // the screen with the empty parameters panel
  int16_t mainSelection = 0;
  int16_t parametersSelection = 0;  // counts "Background-" as present, 0 to 7
  bool mainMenuSaved = false;       // whether mainMenuBacking holds the main menu
  std::string programDirectory;     // where SETVORNA.EXE was loaded from: "C:\VORNA"
};

inline bool isDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

}  // namespace setup
