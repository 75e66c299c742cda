#pragma once
// The console device: output through the BIOS teletype, keys through the BIOS keyboard.
#include <cstdint>
#include <optional>
#include <span>

namespace machine {
class Machine;
}

namespace machine::dos {

// Writes bytes as given (CR, LF, BS and BEL act as the BIOS teletype makes them act); a tab
// moves on to the next multiple of eight columns, as DOS's console does.
void writeToConsole(Machine& m, std::span<const uint8_t> bytes);
void writeToConsole(Machine& m, uint8_t byte);
// Waits for a key through INT 16h: AL character, AH scan code.
uint16_t readKeyFromBios(Machine& m);
// The key waiting (INT 16h function 1), left in the buffer.
std::optional<uint16_t> peekKeyFromBios(Machine& m);
// A key is waiting (INT 16h function 1).
bool keyWaiting(Machine& m);

}  // namespace machine::dos
