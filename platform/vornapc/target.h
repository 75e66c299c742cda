#pragma once
// The seam on vornapc: far memory is the machine's memory seen through a host pointer, INT n
// and the ports are the machine's, and drawing spends machine time. Nothing of the machine is
// included here: the package's code sees the Target only; platform/vornapc/machine_of.h hands
// the machine to the platform's own vornapc files.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "x86/far_ptr.h"
#include "x86/regs.h"

namespace machine {
class Machine;
}  // namespace machine

namespace platform {

// Far memory as the drawing loops walk it: host pointers into the machine's memory here (the
// real PC's target walks a segment with a 16-bit offset instead). A loop never goes past the
// 64 KiB block it starts in (kit/surface.h bounds every picture).
using Bytes = uint8_t*;
using ConstBytes = const uint8_t*;
// Block moves and fills in far memory, and between it and the program's own (host) data.
inline void moveBytes(Bytes to, ConstBytes from, size_t n) {
  std::memmove(to, from, n);
}
inline void fillBytes(Bytes to, uint8_t value, size_t n) {
  std::memset(to, value, n);
}
inline void copyToFar(Bytes to, const uint8_t* from, size_t n) {
  std::memcpy(to, from, n);
}
inline void copyFromFar(uint8_t* to, ConstBytes from, size_t n) {
  std::memcpy(to, from, n);
}
// The program's own (host) data walked as far memory, for the drawing loops.
inline Bytes hostBytes(uint8_t* at) {
  return at;
}

static_assert(std::endian::native == std::endian::little, "guest words are little-endian");

class Target {
 public:
  explicit Target(machine::Machine& machine);

  // The host bytes of a far address. A far pointer reaches at most FFFF:FFFF, and the machine
  // keeps 64 KiB of slack above it, so a block of up to 64 KiB from here stays in memory.
  uint8_t* at(x86::FarPtr p) const { return memory_ + p.linear(); }
  Bytes bytes(x86::FarPtr p) const { return at(p); }

  uint8_t read8(x86::FarPtr p) const { return *at(p); }
  void write8(x86::FarPtr p, uint8_t v) { *at(p) = v; }
  // Words inside the segment are one host load (the host is little-endian, as the PC is);
  // only a word at its very end wraps to its start.
  uint16_t read16(x86::FarPtr p) const {
    if (p.offset <= 0xFFFE) {
      uint16_t v;
      std::memcpy(&v, at(p), 2);
      return v;
    }
    return uint16_t(read8(p) | (read8(p.plus(1)) << 8));
  }
  void write16(x86::FarPtr p, uint16_t v) {
    write8(p, uint8_t(v));
    write8(p.plus(1), uint8_t(v >> 8));
  }
  uint32_t read32(x86::FarPtr p) const {
    if (p.offset <= 0xFFFC) {
      uint32_t v;
      std::memcpy(&v, at(p), 4);
      return v;
    }
    return read16(p) | (uint32_t{read16(p.plus(2))} << 16);
  }
  void write32(x86::FarPtr p, uint32_t v) {
    write16(p, uint16_t(v));
    write16(p.plus(2), uint16_t(v >> 16));
  }
  x86::FarPtr readFar(x86::FarPtr p) const { return {read16(p.plus(2)), read16(p)}; }
  void writeFar(x86::FarPtr p, x86::FarPtr v) {
    write16(p, v.offset);
    write16(p.plus(2), v.segment);
  }
  // Blocks inside one segment (n <= 65536 - offset).
  void copyIn(x86::FarPtr to, const void* from, size_t n) { std::memcpy(at(to), from, n); }
  void fill(x86::FarPtr to, uint8_t value, size_t n) { std::memset(at(to), value, n); }
  void copyOut(void* to, x86::FarPtr from, size_t n) const { std::memcpy(to, at(from), n); }

  x86::Regs interrupt(uint8_t n, x86::Regs in);
  uint8_t in(uint16_t port);
  void out(uint16_t port, uint8_t value);
  void disableInterrupts();
  void enableInterrupts();
  // Machine::spend, inline: the drawing loops call it on every stamp, with the same cost each
  // time. That cost is kept split into whole counts and a rest of the unit, so the carry
  // (always less than a unit) takes the rest and at most one count more, without a division.
  void spend(uint64_t referenceNanos) {
    if (costUnit_ == 0) return;
    const SplitCost& cost = splitCost(referenceNanos);
    // Whether the carry passes a unit follows no pattern a branch predictor could learn: the
    // unit is taken off without a branch.
    const uint64_t carry = *costCarry_ + cost.rest;
    const uint64_t over = carry >= costUnit_ ? 1 : 0;
    *costCarry_ = carry - (costUnit_ & (0 - over));
    const uint64_t counts = cost.counts + over;
    if (counts != 0) passSpent(counts);
  }
  // A cost as spend splits it: whole counts of the clock and a rest of the unit (all 0 where
  // work is free), for a call that spends it together with its own (pollKeyAfter).
  struct SplitCost {
    uint64_t nanos = UINT64_MAX;  // the cost, in reference nanoseconds
    uint64_t counts = 0;          // nanos x kPitHz: whole units
    uint64_t rest = 0;            // and what is left, less than a unit
  };
  const SplitCost& splitCost(uint64_t referenceNanos) {
    if (referenceNanos != split_.nanos) split(referenceNanos);
    return split_;
  }
  // A busy wait for `pitCounts` of the timer: the machine's clock runs through it instead of
  // the host spinning.
  void idle(uint32_t pitCounts);
  void farJump(x86::FarPtr to);
  [[noreturn]] void fault(const char* what) const;

  machine::Machine& machine() const { return *machine_; }

 private:
  static constexpr uint64_t kPitHz = 1193182;  // the timer's input clock
  // The cost last split is kept: the stamps spend the same one over and over.
  void split(uint64_t referenceNanos) {
    const uint64_t work = referenceNanos * kPitHz;
    split_ = costUnit_ == 0 ? SplitCost{referenceNanos, 0, 0}
                            : SplitCost{referenceNanos, work / costUnit_, work % costUnit_};
  }
  void passSpent(uint64_t counts);

  machine::Machine* machine_;
  uint8_t* memory_;
  uint64_t costUnit_;
  uint64_t* costCarry_;
  SplitCost split_;
};

}  // namespace platform
