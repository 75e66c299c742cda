/*
 * Boots DOS and its shell on a freshly reset machine, looping on Reboot and returning on PowerOff
 * or when the shell ends.
 */
#include "machine/pc/pc.h"

#include "machine/shell/shell.h"

namespace machine {

void Pc::powerOn() {
  machine.powerOn([this] { dos.powerOn(); });
}

void Pc::run() {
  for (;;) {
    try {
      powerOn();
      dos.boot(shell::commandInterpreter(dos, dos.bootCommand()));
      return;  // the shell ended: power off
    } catch (const Reboot&) {
      continue;
    } catch (const PowerOff&) {
      return;
    }
  }
}

}  // namespace machine
