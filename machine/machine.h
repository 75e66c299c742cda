#pragma once
// The virtual PC's machine: memory, the CPU state, interrupt vectors that lead to C++ code, the
// interrupt controller, the timer, the keyboard controller, the VGA, the two clocks, with the BIOS
// (machine/bios) installed at power-on. DOS and the shell stand on it (machine/dos,
// machine/shell) and know it; it knows neither.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "machine/bios/board.h"
#include "machine/clock.h"
#include "machine/config.h"
#include "machine/cpu.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "machine/pic.h"
#include "machine/pit.h"
#include "machine/power.h"
#include "machine/programs.h"
#include "machine/vga.h"

namespace machine {

class Machine;

// Code at an address. When the function returns, the code "executes IRET" (or RETF for far calls):
// the machine pops the frame at SS:SP and continues wherever it points.
using Handler = std::function<void(Machine&)>;

// What the front-end does for the machine. All calls come from inside the guest's flow of control.
class HostLink {
 public:
  virtual ~HostLink() = default;
  // The clock reached the deadline set with Machine::setHostDeadline.
  virtual void onDeadline(Machine& m) = 0;
  // The guest waits for a key with an empty buffer. Return after delivering input or letting
  // time pass (Machine::waitUntil); the machine asks again while the buffer stays empty.
  virtual void onKeyWait(Machine& m) = 0;
  // Real clock only: block the host until machine time `until` or until host input arrives.
  virtual void sleepUntil(Machine& m, uint64_t until) = 0;
};

// The BIOS reaches it as its Board; DOS, the shell, the programs and the host as the Machine.
class Machine final : public bios::Board {
 public:
  explicit Machine(MachineConfig config = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The chips, as the BIOS reaches them too (Board).
  const MachineConfig& config() const { return config_; }
  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }
  Regs& regs() { return cpu_.regs; }
  Cpu& cpu() { return cpu_; }
  const Cpu& cpu() const { return cpu_; }
  Keyboard& keyboard() { return keyboard_; }
  Vga& vga() { return vga_; }
  const Vga& vga() const { return vga_; }
  const Pit& pit() const { return pit_; }
  uint8_t speakerPort() const { return pit_.speakerPort(); }
  uint16_t pitReload() const { return pit_.reload(); }
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  // From now on machine time follows the host's clock (a real-clock machine's fast start ends).
  void followHostClock();
  ProgramRegistry& programs() { return programs_; }
  void setHost(HostLink* host) { host_ = host; }
  HostLink* host() const { return host_; }

  // --- Power. Resets memory, vectors and chips and installs the BIOS, then `installOnTop`
  // (DOS: see machine/pc/pc.h), then enables interrupts. Booting is the PC's (Pc::run).
  void powerOn(const std::function<void()>& installOnTop = {});
  [[noreturn]] void powerOffNow() { throw PowerOff{}; }

  // --- Stack (SS:SP) in guest memory.
  void push16(uint16_t v) override;
  uint16_t pop16() override;
  FarPtr stackTop() const { return {cpu_.ss, cpu_.sp}; }

  // --- Interrupt flag.
  bool interruptsEnabled() const { return cpu_.regs.flags & flag::kInterrupt; }
  void cli() { cpu_.regs.flags &= ~flag::kInterrupt; }
  void sti() { cpu_.regs.flags |= flag::kInterrupt; }

  // --- Code and vectors.
  // Places C++ code at an address; it stays until removed (program end, reboot).
  FarPtr placeCode(FarPtr at, Handler code);
  FarPtr placeCode(FarPtr at, Code code) override;
  void removeCodeInSegments(uint16_t first, uint16_t last);  // inclusive paragraph range
  bool hasCodeAt(FarPtr at) const { return code_.count(at.linear()) != 0; }
  // The table's entries never wrap their segment: each is read as one double word.
  FarPtr vector(uint8_t n) const {
    uint32_t entry;
    std::memcpy(&entry, memory_.at(FarPtr{0, uint16_t(n * 4)}), 4);
    return {uint16_t(entry >> 16), uint16_t(entry)};
  }
  void setVector(uint8_t n, FarPtr p) override { memory_.writeFar({0, uint16_t(n * 4)}, p); }

  // INT n from C++ code: a service point, then the call through the vector table with the
  // registers in regs(). Carry and zero come back from the service.
  void interrupt(uint8_t n) override;
  // Convenience for callers: run INT n with `in` and return the registers after it.
  Regs interrupt(uint8_t n, Regs in);
  // A cost of work as whole counts and a rest of the unit (splitCost, below).
  struct SplitCost {
    uint64_t counts;
    uint64_t rest;
  };
  // INT 16h function 01h (AH set by the caller) from C++ code, exactly as interrupt(0x16)
  // makes it: its cost and service point, the frame written below SS:SP, the flags. While
  // INT 09h and INT 16h hold the BIOS's own handlers the status is read here, without the call
  // through the vector; a resident hook on either gets the real call.
  void interruptKeyStatus();
  // spend(drawing), AH = 01h and interruptKeyStatus(): the work done just before a poll and the
  // poll, as one sum where nothing falls due between them.
  void keyStatusAfter(SplitCost drawing);
  // A far jump into code (chaining to a previous handler): runs the code at `target` in place
  // of the rest of the caller; the caller's own return is then the target's return.
  void farJump(FarPtr target) override;

  // --- Ports (each access is a service point).
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;

  // --- Time.
  uint64_t now() const { return clock_.now(); }
  // A service point: a little virtual time passes and due interrupts are delivered.
  void servicePoint() override {
    clock_.advance(config_.servicePointCost);
    if (clock_.now() >= nextEvent_ || keyboard_.hasPending() || --realCheckCountdown_ == 0) {
      serviceSlow();
    }
  }
  // Work the guest did, at what it cost on the reference PC (machine/cost.h): time passes, and
  // an interrupt or host deadline that falls due meanwhile is served at once, as on a PC the
  // timer interrupts a long drawing.
  void spend(uint64_t referenceNanos) {
    if (costUnit_ == 0) return;
    costCarry_ += referenceNanos * kPitHz;
    if (costCarry_ < costUnit_) return;
    const uint64_t counts = costCarry_ / costUnit_;
    costCarry_ %= costUnit_;
    passSpent(counts);
  }
  // spend's account, for a caller that keeps its common path inline without this header (the
  // platform's vornapc target, on every stamp): work adds referenceNanos x kPitHz to the carry,
  // and a carry of costUnit or more is settled by spend(0), or by taking the whole counts out
  // of the carry itself and handing them to passSpent. The unit is fixed at power-on.
  uint64_t costUnit() const { return costUnit_; }
  uint64_t& costCarry() { return costCarry_; }
  // A cost spent as whole units and a rest (work / costUnit, work % costUnit): what spend does
  // with its work, without the division, for a cost spent over and over.
  SplitCost splitCost(uint64_t referenceNanos) const {
    const uint64_t work = referenceNanos * kPitHz;
    return costUnit_ == 0 ? SplitCost{0, 0} : SplitCost{work / costUnit_, work % costUnit_};
  }
  void spend(SplitCost cost) {
    if (costUnit_ == 0) return;
    // Both below a unit: at most one unit more, taken off without a branch (whether it comes
    // follows no pattern a predictor could learn).
    const uint64_t carry = costCarry_ + cost.rest;
    const uint64_t over = carry >= costUnit_ ? 1 : 0;
    costCarry_ = carry - (costUnit_ & (0 - over));
    const uint64_t counts = cost.counts + over;
    if (counts != 0) passSpent(counts);
  }
  // Whole counts of spent work, already taken out of the carry: time passes, and what falls
  // due meanwhile is served.
  void passSpent(uint64_t counts) {
    clock_.advance(counts);
    if (clock_.now() >= nextEvent_ || !clock_.isVirtual()) serviceSlow();
  }
  // The guest idles until machine time `until`; interrupts are delivered on the way.
  void waitUntil(uint64_t until) override;
  // The guest waits until the BIOS keyboard buffer holds a key.
  void waitForKeyInBuffer() override;
  // The guest waits until `done` comes true through input (a key ends a pause): time passes
  // at the host's pace meanwhile, and interrupts come. Under the virtual clock with no host
  // and no key on its way, this is a fault saying `stuck`.
  void waitForInput(const std::function<bool()>& done, const char* stuck) override;
  void setHostDeadline(uint64_t at);
  uint64_t hostDeadline() const { return hostDeadline_; }
  uint64_t nextTickAt() const override;
  uint32_t ticksDelivered() const { return uint32_t(ticksDelivered_); }

  // --- Hardware interrupt lines.
  void acknowledgeInterrupt();  // EOI: the PIC's highest in-service request ends
  // True when `at` is where the return frame of hardware interrupt `vector` lies, and that
  // interrupt is the innermost one not yet returned from. Resident code that bends a frame it
  // found by counting words asks this first, so a handler with another stack layout above it
  // never makes it resume a program at a wrong address.
  bool isHardwareInterruptFrame(uint8_t vector, FarPtr at) const;
  bool keyBufferEmpty() const;
  void keyStatusCall();

 private:
  struct VectorCacheEntry {
    FarPtr target{};
    Handler* code = nullptr;
  };
  struct HardwareFrame {
    uint8_t vector = 0;
    uint32_t linear = 0;  // where its ip, cs and flags lie
  };
  void serviceSlow();
  void paceToHost();
  void skipIdleTicks(uint64_t until);
  void deliverInterrupts();
  void raiseHardwareInterrupt(uint8_t vectorNumber, uint8_t irq);
  void invoke(uint8_t n, FarPtr resume, bool hardware);
  Handler& codeAt(FarPtr at);
  Handler& vectorCode(uint8_t n);
  void returnTo(FarPtr expected, bool hardware);
  void recomputeNextEvent();
  FarPtr nextResumePoint();

  MachineConfig config_;
  Memory memory_;
  Cpu cpu_;
  Clock clock_;
  Keyboard keyboard_;
  Pit pit_;
  Pic pic_;
  Vga vga_;
  ProgramRegistry programs_;
  HostLink* host_ = nullptr;
  std::unordered_map<uint32_t, Handler> code_;
  std::array<VectorCacheEntry, 256> vectorCache_{};
  std::vector<HardwareFrame> hardwareFrames_;  // innermost last

  uint16_t resumeCounter_ = 0;
  uint64_t nextEvent_ = 0;
  uint64_t hostDeadline_ = UINT64_MAX;
  uint32_t realCheckCountdown_ = 1;
  uint64_t costUnit_ = 0;        // reference nanoseconds x kPitHz in one count; 0: work is free
  uint64_t costCarry_ = 0;       // spent work not yet a whole count
  SplitCost keyServiceCost_;     // an INT 16h call, every function alike
  uint64_t tickBase_ = 0;        // tick number of power-on
  uint64_t ticksDelivered_ = 0;  // IRQ0 requests raised (or counted at once) since power-on
  bool lastWasStatusRead_ = false;
  bool lastStatusRetrace_ = false;
};

}  // namespace machine
