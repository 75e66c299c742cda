#pragma once
// A program that draws texts and menus: the platform state plus the current font and the
// menu list, both program-wide.
#include <array>
#include <cstdint>
#include <span>

#include "data/fonts.h"
#include "platform/process.h"

namespace kit {

struct MenuItem {
  const char* text = nullptr;  // NUL-terminated
  int16_t length = 0;
  int16_t row = 0;
  int16_t col = 0;
};

constexpr int16_t kMenuCapacity = 20;

struct MenuList {
  std::array<MenuItem, kMenuCapacity> items{};
  int16_t count = 0;
};

// Constant data of the kit in the program's load image, each placed on its first use, so a
// program carries only what it draws with (DEMO.EXE: the small font, no large one).
struct PlacedConstants {
  platform::FarPtr largeFont{};
  platform::FarPtr smallFont{};
  platform::FarPtr frameTile{};
};

struct Program : platform::Process {
  using platform::Process::Process;
  platform::FarPtr currentFont{};  // none until a font is selected
  MenuList menu;
  // The large font this program carries, set before its first selection (SETVORNA.EXE:
  // data::largeFontBlock, INSTALL.EXE: its own): only a program that names one links one.
  std::span<const uint8_t> largeFontBlock{};
  PlacedConstants placed;
};

}  // namespace kit
