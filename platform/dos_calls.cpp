// Drives, directories, vectors, DOS output, terminate and reboot.
#include <cstring>

#include "platform/dos_call.h"
#include "platform/services.h"

namespace platform {

namespace {
// Returns 0 on success, otherwise the error code DOS leaves in AX with carry set. The name
// overwrites the start of the request area and is cut to 127 characters plus the NUL.
uint16_t pathCall(Process& p, uint8_t function, const char* path) {
  const FarPtr at = putAsciiz(p, p.requestArea, std::string_view(path, strnlen(path, 128)));
  Regs r;
  r.setAh(function);
  r.ds = at.segment;
  r.dx = at.offset;
  r = dosCall(p, r);
  return r.carry() ? r.ax : 0;
}
}  // namespace

uint8_t currentDrive(Process& p) {
  Regs r;
  r.setAh(0x19);
  return dosCall(p, r).al();
}

// Drives count from 0 here (0 is A:), as in currentDrive, while freeClusters counts from 1.
void selectDrive(Process& p, uint8_t drive) {
  Regs r;
  r.setAh(0x0E);
  r.setDl(drive);
  dosCall(p, r);
}

std::string currentDirectory(Process& p) {
  std::string result{char('A' + currentDrive(p)), ':', '\\'};
  // Carry is not checked below, so zeros put here first make a call that writes nothing yield just
  // the root, such as "C:\".
  p.pc.fill(p.requestArea, 0, 128);
  Regs r;
  r.setAh(0x47);
  r.setDl(0);  // default drive
  r.ds = p.requestArea.segment;
  r.si = p.requestArea.offset;
  dosCall(p, r);
  char path[129] = {};  // the 128 bytes and a NUL past them
  p.pc.copyOut(path, p.requestArea, 128);
  // DOS gives the path without drive or leading backslash: drive 2 with "GAMES" becomes
  // "C:\GAMES".
  result += path;
  return result;
}

uint16_t changeDirectory(Process& p, const char* path) {
  return pathCall(p, 0x3B, path);
}
uint16_t makeDirectory(Process& p, const char* path) {
  return pathCall(p, 0x39, path);
}

// Returns 0 for an unreadable or invalid drive as well as for a full disk. The count is in
// clusters, whose size varies by disk.
uint16_t freeClusters(Process& p, uint8_t drive) {
  // Sector 0 goes to the free memory at the allocation mark, which stays unclaimed.
  const FarPtr packet = p.requestArea;
  p.pc.write32(packet, 0);
  p.pc.write16(packet.plus(4), 1);
  p.pc.write16(packet.plus(6), 0);  // the buffer's offset, then its segment
  p.pc.write16(packet.plus(8), p.allocationMark);
  Regs r;
  // INT 25h counts drives from 0 and function 36h from 1, so C: is 2 here and 3 below.
  r.setAl(uint8_t(drive - 1));
  // CX = FFFFh tells DOS that DS:BX points to the packet rather than to the buffer itself.
  r.cx = 0xFFFF;
  r.ds = packet.segment;
  r.bx = packet.offset;
  r = p.pc.interrupt(0x25, r);
  if (r.carry()) return 0;
  Regs q;
  q.setAh(0x36);
  q.setDl(drive);
  q = dosCall(p, q);
  if (q.ax == 0xFFFF) return 0;
  return q.bx;
}

FarPtr getVector(Process& p, uint8_t n) {
  Regs r;
  r.setAh(0x35);
  r.setAl(n);
  r = dosCall(p, r);
  return {r.es, r.bx};
}

void setVector(Process& p, uint8_t n, FarPtr handler) {
  // No interrupt may arrive while the vector is half changed. Interrupts are on at return,
  // whatever their state before.
  p.pc.disableInterrupts();
  Regs r;
  r.setAh(0x25);
  r.setAl(n);
  r.ds = handler.segment;
  r.dx = handler.offset;
  dosCall(p, r);
  p.pc.enableInterrupts();
}

void displayString(Process& p, std::string_view text) {
  // Up to the '$' (or the whole text), at most 511 characters, then the '$' DOS stops at.
  size_t n = 0;
  while (n < text.size() && n < 511 && text[n] != '$') ++n;
  // At most 511 characters plus the '$' exactly fill the 512-byte transfer area, whose previous
  // contents are lost.
  p.pc.copyIn(p.transferArea, text.data(), n);
  p.pc.write8(p.transferArea.plus(uint16_t(n)), '$');
  Regs r;
  r.setAh(0x09);
  r.ds = p.transferArea.segment;
  r.dx = p.transferArea.offset;
  dosCall(p, r);
}

void terminate(Process& p, uint8_t code) {
  Regs r;
  r.setAh(0x4C);
  r.setAl(code);
  dosCall(p, r);
  p.pc.fault("DOS did not end the program");
}

// DOS counts the paragraphs to keep from the PSP, so they must include it.
void terminateResident(Process& p, uint16_t paragraphs) {
  Regs r;
  r.setAh(0x31);
  r.setAl(0);
  r.dx = paragraphs;
  dosCall(p, r);
  p.pc.fault("DOS did not keep the program resident");
}

void reboot(Process& p) {
  p.pc.farJump(kResetAddress);
  p.pc.fault("the reset address did not restart the machine");
}

}  // namespace platform
