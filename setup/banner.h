#pragma once
// The animated title screen both the setup and the installer begin with.
#include <cstdint>

#include "kit/program.h"

namespace setup {

enum class BannerForm : uint8_t { kSetup, kInstaller };

// Leaves the key that ended it in lastScanCode / lastKeyChar (01h: Esc, the caller ends).
void showBanner(kit::Program& p, BannerForm form);

}  // namespace setup
