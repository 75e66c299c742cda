#pragma once
// The ways out of the guest's flow of control, thrown from wherever the guest is.
#include <string>

namespace machine {

// Thrown to end the whole run (EXIT, a closed window, a script's quit).
struct PowerOff {};
// Thrown by a jump to FFFF:0000; the boot loop catches it and boots again.
struct Reboot {};
// The guest did something a PC would crash or hang on; the run ends with this message.
struct MachineFault {
  std::string message;
};

}  // namespace machine
