/*
 * Tracks claimed paragraph ranges and finds free memory as the gaps between them. claim keeps the
 * list sorted by start, which largestFree needs for its single pass. Blocks are identified by
 * their start paragraph when shrunk or released.
 */
#include "machine/dos/arena.h"

#include <algorithm>

namespace machine::dos {

void MemoryArena::reset(uint16_t first, uint16_t top) {
  first_ = first;
  top_ = top;
  used_.clear();
}

std::optional<MemoryBlock> MemoryArena::largestFree() const {
  std::optional<MemoryBlock> best;
  uint16_t from = first_;
  auto consider = [&](uint16_t to) {
    // The strict comparison makes the lower gap win a tie.
    if (to > from && (!best || uint16_t(to - from) > best->size()))
      best = MemoryBlock{from, to, 0, {}};
  };
  for (const MemoryBlock& b : used_) {
    consider(b.start);
    // Taking the maximum keeps the scan from moving back.
    from = std::max(from, b.end);
  }
  consider(top_);
  return best;
}

void MemoryArena::claim(MemoryBlock block) {
  used_.push_back(block);
  std::sort(used_.begin(), used_.end(),
            [](const MemoryBlock& a, const MemoryBlock& b) { return a.start < b.start; });
}

void MemoryArena::shrink(uint16_t start, uint16_t paragraphs) {
  for (MemoryBlock& b : used_) {
    if (b.start == start && paragraphs < b.size()) b.end = uint16_t(start + paragraphs);
  }
}

void MemoryArena::release(uint16_t start) {
  std::erase_if(used_, [&](const MemoryBlock& b) { return b.start == start; });
}

}  // namespace machine::dos
