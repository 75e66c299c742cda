#pragma once
// The page's keys (KeyboardEvent.code, the key's place whatever the layout) as a PC keyboard
// sends them: a scan-code set 1 make code, the E0h prefix of the grey keys. The guest's BIOS
// makes characters of them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace web {

struct PcKey {
  uint8_t make = 0;
  bool extended = false;  // a grey key of an enhanced keyboard
};

// Nothing for keys a PC keyboard of the time did not have (the OS keys, media keys). Pause
// is host::kPauseKey.
std::optional<PcKey> pcKeyFor(std::string_view code);

}  // namespace web
