#pragma once
// The page's keys (KeyboardEvent.code, the key's place whatever the layout) as a PC keyboard
// sends them: a scan-code set 1 make code, the E0h prefix of the grey keys.
#include <cstdint>
#include <optional>
#include <string_view>

namespace web {

enum class KeyBlock : uint8_t { kMain, kKeypad, kNoCharacter };

struct PcKey {
  uint8_t make = 0;
  bool extended = false;  // a grey key of an enhanced keyboard
  KeyBlock block = KeyBlock::kNoCharacter;
};

// Nothing for keys a PC keyboard of the time did not have (the OS keys, media keys).
std::optional<PcKey> pcKeyFor(std::string_view code);

}  // namespace web
