#pragma once
// The seam between the package's code and the PC it runs on. Everything the programs, the
// figures and the kit do to the hardware goes through a Target, chosen when the code is
// compiled:
//   vornapc (platform/vornapc/target.h): the virtual PC; far memory is a host pointer into its
//     memory, INT n is the machine's interrupt, and drawing spends machine time (its costs);
//   DOS (platform/dos/target.h, VPC_TARGET_DOS): a real PC in real mode; far memory through
//     FS/GS, and int, in/out, cli/sti are the instructions. Header-only, it compiles with
//     clang -m16 -ffreestanding -fno-exceptions -fno-rtti: no heap, no exceptions, no
//     std::function, no virtual calls.
// What a Target offers is the concept below; the services (platform/services.h) are written
// on it and are the same for both.
#include <concepts>
#include <cstddef>
#include <cstdint>

#include "x86/far_ptr.h"
#include "x86/regs.h"

namespace platform {

using x86::FarPtr;
using x86::Regs;
namespace flag = x86::flag;

template <typename T>
concept SeamTarget = requires(T t, const T ct, FarPtr at, Regs r, uint8_t b, uint16_t w, uint32_t d,
                              std::size_t n, uint64_t nanos, const char* what) {
  // Far memory: bytes, words and double words at a segment:offset, little-endian, the offset
  // wrapping inside its segment.
  { ct.read8(at) } -> std::same_as<uint8_t>;
  { ct.read16(at) } -> std::same_as<uint16_t>;
  { ct.read32(at) } -> std::same_as<uint32_t>;
  t.write8(at, b);
  t.write16(at, w);
  t.write32(at, d);
  // Blocks inside one segment: from the program's own data, into it, filled with a byte.
  t.copyIn(at, static_cast<const void*>(nullptr), n);
  ct.copyOut(static_cast<void*>(nullptr), at, n);
  t.fill(at, b, n);
  // INT n with the registers given; the registers it hands back.
  { t.interrupt(b, r) } -> std::same_as<Regs>;
  // Ports.
  { t.in(w) } -> std::same_as<uint8_t>;
  t.out(w, b);
  // The interrupt flag.
  t.disableInterrupts();
  t.enableInterrupts();
  // A busy wait's remaining timer counts, which a virtual PC can pass without spinning.
  t.idle(d);
  // A far jump, as to the reset address.
  t.farJump(at);
  // Work done at the reference PC's cost (platform/cost.h): time passes on the virtual PC.
  t.spend(nanos);
  // A fault of the program's own making (a build fault, a call DOS did not end): it stops.
  ct.fault(what);
};

}  // namespace platform

#if defined(VPC_TARGET_DOS)
#include "platform/dos/target.h"
#else
#include "platform/vornapc/target.h"
#endif

namespace platform {
static_assert(SeamTarget<Target>);
}  // namespace platform
