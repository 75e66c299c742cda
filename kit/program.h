#pragma once
// A program that draws texts and menus: the platform state plus the current font and the
// menu list, both program-wide.
#include <array>
#include <cstdint>

#include "platform/process.h"

namespace kit {

struct MenuItem {
  const char* text = nullptr;  // NUL-terminated
  int16_t length = 0;
  int16_t row = 0;
  int16_t col = 0;
};

struct MenuList {
  std::array<MenuItem, 20> items{};
  int16_t count = 0;
};

struct Program : platform::Process {
  using platform::Process::Process;
  machine::FarPtr currentFont{};  // none until a font is selected
  MenuList menu;
};

}  // namespace kit
