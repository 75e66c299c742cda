#pragma once
// Conventional memory as DOS hands it out: blocks of paragraphs between DOS and the memory top.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace machine::dos {

struct MemoryBlock {
  uint16_t start = 0;  // first paragraph (a program's PSP)
  uint16_t end = 0;    // first paragraph after it
  uint16_t owner = 0;  // the PSP of the program it belongs to
  std::string name;    // that program's name, as MEM shows it
  uint16_t size() const { return uint16_t(end - start); }
};

class MemoryArena {
 public:
  void reset(uint16_t first, uint16_t top);
  uint16_t top() const { return top_; }
  // The largest free run, lowest first on a tie: where DOS loads a program that asks for all
  // the memory there is.
  std::optional<MemoryBlock> largestFree() const;
  void claim(MemoryBlock block);
  // Keeps the first `paragraphs` of the block starting at `start` (a resident program).
  void shrink(uint16_t start, uint16_t paragraphs);
  void release(uint16_t start);
  const std::vector<MemoryBlock>& used() const { return used_; }

 private:
  uint16_t first_ = 0;
  uint16_t top_ = 0;
  std::vector<MemoryBlock> used_;  // sorted by start
};

}  // namespace machine::dos
