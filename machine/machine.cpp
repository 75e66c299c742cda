#include "machine/machine.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <thread>

#include "machine/bios/bios.h"
#include "machine/cost.h"

namespace machine {
namespace {
// Under the real clock the host clock is read every this many service points at the most.
constexpr uint32_t kRealCheckEvery = 64;
// More ticks behind than this (a host stall) are dropped, as a PC loses them too.
constexpr uint32_t kMaxTickBacklog = 18;

// Reference nanoseconds x kPitHz that make one count on a PC `speed` times the reference.
uint64_t costUnitFor(double speed) {
  if (!(speed > 0)) return 0;
  const uint64_t milli = std::max<uint64_t>(1, uint64_t(speed * 1000.0 + 0.5));
  return milli * 1'000'000;
}

std::string hex4(uint16_t v) {
  static const char* digits = "0123456789ABCDEF";
  std::string s(4, '0');
  for (int i = 3; i >= 0; --i, v >>= 4) s[size_t(i)] = digits[v & 15];
  return s;
}

}  // namespace

Machine::Machine(MachineConfig config)
    : Board({&config_, &memory_, &cpu_, &keyboard_, &vga_, &clock_}),
      config_(config),
      clock_(config.fastStart ? ClockKind::kVirtual : config.clock, config.speed),
      costUnit_(costUnitFor(config.pcSpeed)),
      keyServiceCost_(splitCost(cost::serviceNanos(0x16, 0x01))) {}

void Machine::followHostClock() {
  if (config_.clock != ClockKind::kReal || !clock_.isVirtual()) return;
  clock_.followHost();
  realCheckCountdown_ = 1;  // look at the host's clock at the next service point
}

Machine::~Machine() = default;

void Machine::powerOn(const std::function<void()>& installOnTop) {
  memory_.clear();
  code_.clear();
  vectorCache_.fill({});
  hardwareFrames_.clear();
  keyboard_.reset();
  cpu_.regs = Regs{};
  pic_.reset();
  pit_.reset();
  hostDeadline_ = host_ ? hostDeadline_ : UINT64_MAX;
  tickBase_ = clock_.now() / kTickCounts;
  ticksDelivered_ = 0;
  cpu_.codeSegment = addr::kBiosSegment;
  cpu_.ss = 0x0030;
  cpu_.sp = 0x0100;
  installBios(*this);
  if (installOnTop) installOnTop();
  sti();
  recomputeNextEvent();
}

// --- Stack.

void Machine::push16(uint16_t v) {
  cpu_.sp = uint16_t(cpu_.sp - 2);
  memory_.write16({cpu_.ss, cpu_.sp}, v);
}

uint16_t Machine::pop16() {
  const uint16_t v = memory_.read16({cpu_.ss, cpu_.sp});
  cpu_.sp = uint16_t(cpu_.sp + 2);
  return v;
}

// --- Code and vectors.

FarPtr Machine::placeCode(FarPtr at, Handler code) {
  code_[at.linear()] = std::move(code);
  vectorCache_.fill({});
  return at;
}

FarPtr Machine::placeCode(FarPtr at, Code code) {
  return placeCode(at, Handler([code](Machine& m) { code(m); }));
}

void Machine::removeCodeInSegments(uint16_t first, uint16_t last) {
  const uint32_t from = uint32_t{first} << 4;
  const uint32_t to = (uint32_t{last} << 4) + 15;
  std::erase_if(code_, [&](const auto& entry) { return entry.first >= from && entry.first <= to; });
  vectorCache_.fill({});
}

Handler& Machine::codeAt(FarPtr at) {
  const auto it = code_.find(at.linear());
  if (it == code_.end()) {
    throw MachineFault{"the processor jumped to " + hex4(at.segment) + ":" + hex4(at.offset) +
                       ", where there is no code"};
  }
  return it->second;
}

Handler& Machine::vectorCode(uint8_t n) {
  const FarPtr target = vector(n);
  VectorCacheEntry& cached = vectorCache_[n];
  if (cached.code == nullptr || cached.target != target) cached = {target, &codeAt(target)};
  return *cached.code;
}

FarPtr Machine::nextResumePoint() {
  return {cpu_.codeSegment, ++resumeCounter_};
}

void Machine::interrupt(uint8_t n) {
  spend(cost::serviceNanos(n, cpu_.regs.ah()));
  servicePoint();
  lastWasStatusRead_ = false;
  invoke(n, nextResumePoint(), /*hardware=*/false);
}

Regs Machine::interrupt(uint8_t n, Regs in) {
  const uint16_t keep = cpu_.regs.flags & (flag::kInterrupt | flag::kTrap);
  cpu_.regs = in;
  cpu_.regs.flags = uint16_t((in.flags & ~(flag::kInterrupt | flag::kTrap)) | keep);
  interrupt(n);
  return cpu_.regs;
}

namespace {
// An interrupt frame at SS:SP: ip, cs, flags. Written and read in one place since every
// service call makes one.
// The words are little-endian, as the host's: stored as they are.
static_assert(std::endian::native == std::endian::little);
void writeFrame(uint8_t* at, uint16_t ip, uint16_t cs, uint16_t flags) {
  const uint16_t words[3] = {ip, cs, flags};
  std::memcpy(at, words, sizeof words);
}
uint16_t frameWord(const uint8_t* at, int word) {
  return uint16_t(at[2 * word] | (at[2 * word + 1] << 8));
}
}  // namespace

void Machine::invoke(uint8_t n, FarPtr resume, bool hardware) {
  cpu_.sp = uint16_t(cpu_.sp - 6);
  writeFrame(memory_.at(stackTop()), resume.offset, resume.segment, cpu_.regs.flags);
  cpu_.regs.flags &= ~(flag::kInterrupt | flag::kTrap);
  if (!hardware) {
    vectorCode(n)(*this);
    returnTo(resume, false);
    return;
  }
  // The record goes when the interrupt returns, or when a throw (reboot, power-off) leaves it.
  const size_t depth = hardwareFrames_.size();
  hardwareFrames_.push_back({n, stackTop().linear()});
  struct Unwind {
    std::vector<HardwareFrame>& frames;
    size_t depth;
    ~Unwind() {
      if (frames.size() > depth) frames.resize(depth);
    }
  } unwind{hardwareFrames_, depth};
  vectorCode(n)(*this);
  returnTo(resume, true);
}

bool Machine::isHardwareInterruptFrame(uint8_t vector, FarPtr at) const {
  return !hardwareFrames_.empty() && hardwareFrames_.back().vector == vector &&
         hardwareFrames_.back().linear == at.linear();
}

// Head and tail are adjacent words of the data area: one load.
bool Machine::keyBufferEmpty() const {
  static_assert(bda::kKeyBufferTail.linear() == bda::kKeyBufferHead.linear() + 2);
  uint32_t headAndTail;
  std::memcpy(&headAndTail, memory_.at(bda::kKeyBufferHead), 4);
  return uint16_t(headAndTail) == uint16_t(headAndTail >> 16);
}

// The call itself, its cost spent.
[[gnu::always_inline]] inline void Machine::keyStatusCall() {
  lastWasStatusRead_ = false;
  const FarPtr resume = nextResumePoint();
  if (!bios::servesKeysAlone(vector(0x09), vector(0x16))) {
    invoke(0x16, resume, /*hardware=*/false);
    return;
  }
  // What invoke and returnTo do, with nothing between them that could bend the frame.
  const uint16_t flags = cpu_.regs.flags;
  cpu_.sp = uint16_t(cpu_.sp - 6);
  writeFrame(memory_.at(stackTop()), resume.offset, resume.segment, flags);
  cpu_.regs.flags &= ~(flag::kInterrupt | flag::kTrap);
  // An empty buffer, the common answer to a poll, is all the BIOS would find: it drops
  // nothing and leaves AX as it is.
  if (cpu_.regs.ah() == 0x01 && keyBufferEmpty()) {
    cpu_.regs.setZero(true);
  } else {
    biosKeyStatus(*this);
  }
  cpu_.sp = uint16_t(cpu_.sp + 6);
  cpu_.regs.flags = uint16_t((flags & ~flag::kReturned) | (cpu_.regs.flags & flag::kReturned));
}

void Machine::interruptKeyStatus() {
  spend(keyServiceCost_);
  servicePoint();
  keyStatusCall();
}

void Machine::keyStatusAfter(SplitCost drawing) {
  // When none of the spends and the service point would serve anything (the clock stays short
  // of the next event, no key is on its way, the real clock is not to be looked at), they are
  // one sum.
  const uint64_t drawn = costCarry_ + drawing.rest;
  const uint64_t drawnOver = drawn >= costUnit_ ? 1 : 0;
  const uint64_t afterDrawing = drawn - (costUnit_ & (0 - drawnOver));
  const uint64_t called = afterDrawing + keyServiceCost_.rest;
  const uint64_t calledOver = called >= costUnit_ ? 1 : 0;
  const uint64_t until = clock_.now() + drawing.counts + drawnOver + keyServiceCost_.counts +
                         calledOver + config_.servicePointCost;
  if (costUnit_ != 0 && clock_.isVirtual() && until < nextEvent_ && !keyboard_.hasPending() &&
      realCheckCountdown_ > 1) {
    costCarry_ = called - (costUnit_ & (0 - calledOver));
    clock_.advance(until - clock_.now());
    --realCheckCountdown_;
    cpu_.regs.setAh(0x01);
  } else {
    spend(drawing);
    cpu_.regs.setAh(0x01);
    spend(keyServiceCost_);
    servicePoint();
  }
  keyStatusCall();
}

void Machine::farJump(FarPtr target) {
  codeAt(target)(*this);
}

void Machine::returnTo(FarPtr expected, bool hardware) {
  // Its IRET: from here on the interrupt is over, whatever code its frame now leads to.
  if (hardware) hardwareFrames_.pop_back();
  for (;;) {
    const uint8_t* frame = memory_.at(stackTop());
    const uint16_t ip = frameWord(frame, 0);
    const uint16_t cs = frameWord(frame, 1);
    const uint16_t flags = frameWord(frame, 2);
    cpu_.sp = uint16_t(cpu_.sp + 6);
    const FarPtr at{cs, ip};
    if (at == expected) {
      cpu_.regs.flags =
          hardware ? flags
                   : uint16_t((flags & ~flag::kReturned) | (cpu_.regs.flags & flag::kReturned));
      return;
    }
    // The frame was bent to other code: it runs now and ends with its own IRET.
    cpu_.regs.flags = flags;
    codeAt(at)(*this);
  }
}

// --- Ports.

uint8_t Machine::in(uint16_t port) {
  servicePoint();
  const bool repeatedStatusRead = lastWasStatusRead_ && port == 0x3DA;
  lastWasStatusRead_ = false;
  if (Pit::decodes(port)) return pit_.in(port, now());
  switch (port) {
    case 0x60:
      return keyboard_.port60();
    case 0x64:
      return keyboard_.hasPending() ? 1 : 0;
    case 0x3C9:
      return vga_.readData();
    case 0x3DA: {
      // A guest polling the retrace bit would spin; a second read in a row that would give the
      // same answer waits for the bit to change instead, without using the host's CPU.
      bool retrace = Vga::inRetrace(now());
      if (repeatedStatusRead && retrace == lastStatusRetrace_) {
        // Once the edge has come the bit has changed, even if the host woke so late (real
        // clock) that the short retrace is over again: the guest must not miss it.
        waitUntil(Vga::nextRetraceEdge(now()));
        retrace = !retrace;
      }
      lastWasStatusRead_ = true;
      lastStatusRetrace_ = retrace;
      return retrace ? 0x09 : 0x00;
    }
    default:
      return 0xFF;
  }
}

void Machine::out(uint16_t port, uint8_t value) {
  servicePoint();
  lastWasStatusRead_ = false;
  if (Pit::decodes(port)) {
    pit_.out(port, value, now());
    return;
  }
  if (Pic::decodes(port)) {
    pic_.out(port, value);
    return;
  }
  switch (port) {
    case 0x3C7:
      vga_.readIndex(value);
      break;
    case 0x3C8:
      vga_.writeIndex(value);
      break;
    case 0x3C9:
      vga_.writeData(value);
      break;
    default:
      break;
  }
}

// --- Time and interrupt delivery.

uint64_t Machine::nextTickAt() const {
  return (uint64_t{tickBase_} + ticksDelivered_ + 1) * kTickCounts;
}

void Machine::setHostDeadline(uint64_t at) {
  hostDeadline_ = at;
  recomputeNextEvent();
}

void Machine::recomputeNextEvent() {
  nextEvent_ = std::min(nextTickAt(), hostDeadline_);
  if (keyboard_.hasPending()) nextEvent_ = 0;
}

void Machine::serviceSlow() {
  if (clock_.isVirtual()) {
    realCheckCountdown_ = UINT32_MAX;
  } else {
    clock_.syncToHost();
    paceToHost();
    realCheckCountdown_ = kRealCheckEvery;
  }
  if (host_ != nullptr && now() >= hostDeadline_) {
    hostDeadline_ = UINT64_MAX;
    host_->onDeadline(*this);
  }
  deliverInterrupts();
  recomputeNextEvent();
}

// A guest that computes without waiting would run ahead of the host's clock (its work costs
// machine time that the host does in less): the host waits until its time catches up.
void Machine::paceToHost() {
  if (clock_.now() <= clock_.hostCounts() + config_.paceSlack) return;
  if (host_ != nullptr) {
    host_->sleepUntil(*this, clock_.now());
  } else {
    std::this_thread::sleep_for(std::chrono::nanoseconds(clock_.hostNanosUntil(clock_.now())));
  }
}

void Machine::deliverInterrupts() {
  while (interruptsEnabled()) {
    const uint64_t dueTicks = now() / kTickCounts - tickBase_;
    if (ticksDelivered_ < dueTicks && pic_.mayRaise(0)) {
      if (dueTicks - ticksDelivered_ > kMaxTickBacklog) ticksDelivered_ = dueTicks - 1;
      ++ticksDelivered_;
      raiseHardwareInterrupt(0x08, 0);
      continue;
    }
    if (keyboard_.hasPending() && pic_.mayRaise(1)) {
      keyboard_.latchNext();
      raiseHardwareInterrupt(0x09, 1);
      continue;
    }
    break;
  }
}

void Machine::raiseHardwareInterrupt(uint8_t vectorNumber, uint8_t irq) {
  pic_.raise(irq);
  lastWasStatusRead_ = false;
  invoke(vectorNumber, nextResumePoint(), /*hardware=*/true);
}

void Machine::acknowledgeInterrupt() {
  pic_.endOfInterrupt();
}

// In a long wait at a machine where nothing but the BIOS counts ticks, all ticks but the last
// before `until` (or the host's deadline) are added to the tick count at once, with the
// midnight rollover, instead of running the handler for each: a wait of years takes no time.
// A resident tick hook, a key on its way or a tick in service gets every tick as it comes.
void Machine::skipIdleTicks(uint64_t until) {
  if (!clock_.isVirtual() || !interruptsEnabled() || pic_.anyInService() ||
      keyboard_.hasPending() || !bios::countsTicksAlone(vector(0x08), vector(0x1C))) {
    return;
  }
  const uint64_t dueAtEnd = std::min(until, hostDeadline_) / kTickCounts - tickBase_;
  if (dueAtEnd <= ticksDelivered_ + 1) return;
  const uint64_t skipped = dueAtEnd - 1 - ticksDelivered_;
  const uint64_t ticks = memory_.read32(bda::kTickCount) + skipped;
  if (ticks >= bda::kTicksPerDay) memory_.write8(bda::kMidnightFlag, 1);
  memory_.write32(bda::kTickCount, uint32_t(ticks % bda::kTicksPerDay));
  ticksDelivered_ += skipped;
  clock_.jumpTo(nextTickAt() - 1);
}

void Machine::waitUntil(uint64_t until) {
  while (now() < until) {
    skipIdleTicks(until);
    uint64_t next = until;
    if (nextTickAt() > now()) next = std::min(next, nextTickAt());
    if (hostDeadline_ > now()) next = std::min(next, hostDeadline_);
    if (clock_.isVirtual()) {
      clock_.jumpTo(next);
    } else if (next <= clock_.hostCounts() + config_.paceSlack) {
      // Machine time may run this far ahead of the host's anyway: no sleep for so short a wait.
      clock_.jumpTo(next);
    } else {
      if (host_ != nullptr) {
        host_->sleepUntil(*this, next);
      } else {
        std::this_thread::sleep_for(std::chrono::nanoseconds(clock_.hostNanosUntil(next)));
      }
      clock_.syncToHost();
    }
    serviceSlow();
  }
}

void Machine::waitForKeyInBuffer() {
  waitForInput([this] { return !keyBufferEmpty(); },
               "the guest waits for a key and no input can come");
}

void Machine::waitForInput(const std::function<bool()>& done, const char* stuck) {
  followHostClock();  // a fast start never makes a person's keys wait
  while (!done()) {
    // Machine time catches up with the host's here, so a host that sleeps until the next tick
    // or the script's next moment really sleeps.
    serviceSlow();
    if (done()) break;
    if (host_ != nullptr) {
      host_->onKeyWait(*this);
    } else if (clock_.isVirtual() && !keyboard_.hasPending()) {
      throw MachineFault{stuck};
    } else {
      waitUntil(nextTickAt());
    }
  }
}

}  // namespace machine
