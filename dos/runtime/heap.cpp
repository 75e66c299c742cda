// The heap behind the few std::string values the setup and the installer keep (directories
// and paths, a hundred bytes or so): a fixed arena in the data group, first fit over a list
// of blocks in address order, a freed block merged with a free neighbour. Nothing else
// allocates. A request the arena cannot meet, and the library's own failures (length, range),
// end the program with a message, as a fault does.
#include <cstddef>
#include <cstdint>
#include <new>

#include "dos/runtime/calls.h"

namespace {

constexpr size_t kArenaBytes = 4096;

struct Block {
  uint16_t size;  // bytes after the header
  uint16_t free;
};
static_assert(sizeof(Block) == 4);

alignas(4) uint8_t arena[kArenaBytes];
bool arenaReady = false;  // bss is zero at start: one free block is made on first use

Block* at(size_t offset) {
  return reinterpret_cast<Block*>(arena + offset);
}

[[noreturn]] void fail(const char* message) {
  for (const char* c = message; *c != 0; ++c) {
    dos::Regs r;
    r.ax = 0x0200;
    r.dx = uint8_t(*c);
    dos::interrupt<0x21>(r);
  }
  dos::Regs r;
  r.ax = 0x4CFF;
  dos::interrupt<0x21>(r);
  __builtin_unreachable();
}

void* allocate(size_t bytes) {
  if (!arenaReady) {
    *at(0) = {uint16_t(kArenaBytes - sizeof(Block)), 1};
    arenaReady = true;
  }
  const size_t want = (bytes + 3) & ~size_t{3};
  for (size_t offset = 0; offset < kArenaBytes; offset += sizeof(Block) + at(offset)->size) {
    Block* b = at(offset);
    if (!b->free || b->size < want) continue;
    if (b->size >= want + sizeof(Block) + 4) {  // split: the rest stays free
      *at(offset + sizeof(Block) + want) = {uint16_t(b->size - want - sizeof(Block)), 1};
      b->size = uint16_t(want);
    }
    b->free = 0;
    return b + 1;
  }
  fail("Out of heap memory\r\n");
}

void release(void* p) {
  if (p == nullptr) return;
  static_cast<Block*>(p)[-1].free = 1;
  // Merge every run of free neighbours, walking the list once.
  for (size_t offset = 0; offset < kArenaBytes; offset += sizeof(Block) + at(offset)->size) {
    Block* b = at(offset);
    while (b->free) {
      const size_t next = offset + sizeof(Block) + b->size;
      if (next >= kArenaBytes || !at(next)->free) break;
      b->size = uint16_t(b->size + sizeof(Block) + at(next)->size);
    }
  }
}

}  // namespace

void* operator new(size_t bytes) {
  return allocate(bytes);
}
void* operator new[](size_t bytes) {
  return allocate(bytes);
}
void operator delete(void* p) noexcept {
  release(p);
}
void operator delete[](void* p) noexcept {
  release(p);
}
void operator delete(void* p, size_t) noexcept {
  release(p);
}
void operator delete[](void* p, size_t) noexcept {
  release(p);
}

// What libstdc++'s containers call when a request cannot be met (there are no exceptions).
namespace std {
void __throw_bad_alloc() {
  fail("Out of heap memory\r\n");
}
void __throw_length_error(const char*) {
  fail("String too long\r\n");
}
void __throw_logic_error(const char*) {
  fail("Invalid string\r\n");
}
void __throw_out_of_range_fmt(const char*, ...) {
  fail("Index out of range\r\n");
}
}  // namespace std
