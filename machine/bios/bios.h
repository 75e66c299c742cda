#pragma once
// The PC BIOS: its data area, its interrupt services and the reset address, installed at
// power-on; and what the machine may ask of it. It stands on the chips and knows the machine
// only as its Board.
#include <cstdint>

#include "machine/bios/board.h"
#include "machine/memory.h"

namespace machine {

namespace bios {
// Where the BIOS services live (the addresses of a PC/AT BIOS).
constexpr FarPtr kTimerHandler{0xF000, 0xFEA5};       // INT 08h
constexpr FarPtr kKeyboardHandler{0xF000, 0xE987};    // INT 09h
constexpr FarPtr kVideoHandler{0xF000, 0xF065};       // INT 10h
constexpr FarPtr kEquipmentHandler{0xF000, 0xF84D};   // INT 11h
constexpr FarPtr kMemorySizeHandler{0xF000, 0xF841};  // INT 12h
constexpr FarPtr kDiskHandler{0xF000, 0xEC59};        // INT 13h
constexpr FarPtr kSystemHandler{0xF000, 0xF859};      // INT 15h
constexpr FarPtr kKeyboardService{0xF000, 0xE82E};    // INT 16h
constexpr FarPtr kBootstrap{0xF000, 0xE6F2};          // INT 19h
constexpr FarPtr kTimeOfDay{0xF000, 0xFE6E};          // INT 1Ah
constexpr FarPtr kDummyReturn{0xF000, 0xFF53};        // IRET: INT 1Ch and unused vectors
constexpr FarPtr kResetAddress{0xFFFF, 0x0000};

// While INT 09h and INT 16h hold the BIOS's own handlers, a key status can be read without
// the call through the vector (biosKeyStatus).
constexpr bool servesKeysAlone(FarPtr int09, FarPtr int16) {
  return int09 == kKeyboardHandler && int16 == kKeyboardService;
}
// While INT 08h and INT 1Ch hold the BIOS's own handlers, a tick does nothing but count: idle
// ticks can be counted at once.
constexpr bool countsTicksAlone(FarPtr int08, FarPtr int1C) {
  return int08 == kTimerHandler && int1C == kDummyReturn;
}
}  // namespace bios

// At power-on: the data area, every vector, the handlers, mode 3.
void installBios(bios::Board& m);
// The keyboard status of INT 16h function 01h: ZF set when the buffer is empty, else AX holds
// the next key (left in the buffer). The BIOS handler's own work, without the call.
void biosKeyStatus(bios::Board& m);

// Parts of the video BIOS that other BIOS and DOS code uses directly.
void setVideoMode(bios::Board& m, uint8_t mode);
void teletype(bios::Board& m, uint8_t character, uint8_t page, uint8_t colour);
// The 8 x 8 character set used in graphics modes (cp866, 256 characters of 8 rows).
const uint8_t* romFont8x8();

// Standard palettes loaded by a mode set.
void loadTextPalette(bios::Board& m);
void loadGraphicsPalette(bios::Board& m);

}  // namespace machine
