#pragma once
// Everything VORNA.EXE keeps: all of it lives in its load image, nothing is allocated.
#include <cstdint>

#include "figures/animation.h"
#include "figures/settings.h"
#include "platform/process.h"

namespace saver {

using machine::FarPtr;

constexpr uint16_t commandTailCopySize = 80;  // the length byte and at most 79 characters

struct SaverState {
  explicit SaverState(machine::ProgramLaunch& launch) : p(launch) {}

  platform::Process p;
  uint16_t residentSize = 0;  // paragraphs from the PSP to the top of the stack
  FarPtr commandTailCopy{};   // commandTailCopySize bytes, zero beyond the copied characters
  figures::SaverVariant animation{};
  figures::Settings settings{};

  // Install path.
  int16_t activationThreshold = 0;  // idle ticks: delay digit x 1080
  FarPtr previousTickVector{};      // INT 1Ch as found at installation
  FarPtr previousKeyboardVector{};  // INT 09h
  FarPtr previousDiskVector{};      // INT 13h
};

// The saver's own start-up: resident size, command tail copy, fixed storage of the animation.
void startUp(SaverState& s);

// Tail byte 2 minus '0', as an unsigned byte: 1 to 9 is a valid delay in minutes.
uint8_t delayDigitValue(const SaverState& s);

}  // namespace saver
