#pragma once
// Where a constant is, as a segment and an offset: a large constant marked
// VPC_DOS_FAR_CONSTANT(name) lies in a far segment of its own between the code and the data
// group (dos.ld: its address is 10000h and up, which no near pointer reaches); any other lies
// in the data group at DS:address. A far constant is read through FS or GS, never through DS.
#include <cstdint>

#include "dos/runtime/calls.h"

#define VPC_DOS_FAR_CONSTANT(name) gnu::section(".far." #name), gnu::aligned(16)

extern "C" char __far_para[];  // the far constants' first paragraph in the load image

namespace dos {

struct SegmentOffset {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

inline constexpr uint32_t kFarBase = 0x10000;

inline SegmentOffset whereIs(const void* constant) {
  const uint32_t at = uint32_t(reinterpret_cast<uintptr_t>(constant));
  if (at < kFarBase) return {dataSegment(), uint16_t(at)};
  // The code starts the load image, so CS is its first paragraph.
  const uint32_t intoFar = at - kFarBase;
  const uint16_t farPara = uint16_t(reinterpret_cast<uintptr_t>(__far_para));
  return {uint16_t(codeSegment() + farPara + (intoFar >> 4)), uint16_t(intoFar & 15)};
}

}  // namespace dos
