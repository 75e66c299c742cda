#pragma once
// What the BIOS asks of the machine it is installed in: its chips, and what only the machine
// does (place code at an address, call through a vector, serve interrupts while it waits).
// The machine (machine/machine.h) is one; the BIOS knows nothing more of it.
#include <cstdint>
#include <functional>

#include "machine/clock.h"
#include "machine/config.h"
#include "machine/cpu.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "machine/vga.h"

namespace machine::bios {

class Board {
 public:
  // BIOS code at an address: returning from it is its IRET.
  using Code = void (*)(Board&);

  // The chips, reached directly: the BIOS touches them on every call.
  const MachineConfig& config() const { return *chips_.config; }
  Memory& memory() { return *chips_.memory; }
  Regs& regs() { return chips_.cpu->regs; }
  Keyboard& keyboard() { return *chips_.keyboard; }
  Vga& vga() { return *chips_.vga; }
  Clock& clock() { return *chips_.clock; }
  uint64_t now() const { return chips_.clock->now(); }
  void cli() { chips_.cpu->regs.flags &= ~flag::kInterrupt; }
  void sti() { chips_.cpu->regs.flags |= flag::kInterrupt; }

  // What only the machine does.
  virtual void push16(uint16_t v) = 0;
  virtual uint16_t pop16() = 0;
  virtual FarPtr placeCode(FarPtr at, Code code) = 0;
  virtual void setVector(uint8_t n, FarPtr p) = 0;
  virtual void interrupt(uint8_t n) = 0;
  virtual void farJump(FarPtr target) = 0;
  virtual uint8_t in(uint16_t port) = 0;
  virtual void out(uint16_t port, uint8_t value) = 0;
  virtual uint64_t nextTickAt() const = 0;
  virtual void servicePoint() = 0;
  virtual void waitUntil(uint64_t until) = 0;
  // Until the keyboard buffer holds a key.
  virtual void waitForKeyInBuffer() = 0;
  // Until `done` comes true through input (a key ends a pause); a fault saying `stuck` when
  // no input can ever come (the virtual clock with no host).
  virtual void waitForInput(const std::function<bool()>& done, const char* stuck) = 0;

 protected:
  struct Chips {
    const MachineConfig* config;
    Memory* memory;
    Cpu* cpu;
    Keyboard* keyboard;
    Vga* vga;
    Clock* clock;
  };
  explicit Board(Chips chips) : chips_(chips) {}
  ~Board() = default;
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

 private:
  Chips chips_;
};

}  // namespace machine::bios
