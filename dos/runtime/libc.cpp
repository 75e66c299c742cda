// The few C library functions the compiler calls on its own: block copies and fills, and
// 64-bit division; and the two the package's code calls (strlen, abs). The string instructions take
// 32-bit ESI, EDI and ECX (the address-size prefix): with 16-bit SI and DI a copy would stay inside
// the wrong 64 KB.
#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* to, const void* from, size_t n) {
  void* const result = to;
  asm volatile("rep movsb (%%esi), %%es:(%%edi)" : "+D"(to), "+S"(from), "+c"(n) : : "memory");
  return result;
}

void* memmove(void* to, const void* from, size_t n) {
  if (to <= from || static_cast<const char*>(from) + n <= to) return memcpy(to, from, n);
  // Overlapping with the source below: copy from the top down.
  void* const result = to;
  char* lastTo = static_cast<char*>(to) + n - 1;
  const char* lastFrom = static_cast<const char*>(from) + n - 1;
  asm volatile("std\n\trep movsb (%%esi), %%es:(%%edi)\n\tcld"
               : "+D"(lastTo), "+S"(lastFrom), "+c"(n)
               :
               : "memory");
  return result;
}

void* memset(void* to, int value, size_t n) {
  void* const result = to;
  asm volatile("rep stosb %%al, %%es:(%%edi)" : "+D"(to), "+c"(n) : "a"(value) : "memory");
  return result;
}

int memcmp(const void* a, const void* b, size_t n) {
  const auto* p = static_cast<const unsigned char*>(a);
  const auto* q = static_cast<const unsigned char*>(b);
  for (; n != 0; --n, ++p, ++q) {
    if (*p != *q) return *p < *q ? -1 : 1;
  }
  return 0;
}

size_t strlen(const char* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

int abs(int v) {
  return v < 0 ? -v : v;
}

// Shift and subtract, one quotient bit a round; the 386 divides 64 by 32 bits only.
static uint64_t divideUnsigned(uint64_t n, uint64_t d, uint64_t* remainder) {
  uint64_t quotient = 0;
  uint64_t rest = 0;
  if (d == 0) {
    // As the hardware would: a divide fault. INT 0 with the usual message and end.
    asm volatile("int $0");
  }
  for (int bit = 63; bit >= 0; --bit) {
    rest = (rest << 1) | ((n >> bit) & 1);
    if (rest >= d) {
      rest -= d;
      quotient |= uint64_t{1} << bit;
    }
  }
  *remainder = rest;
  return quotient;
}

uint64_t __udivdi3(uint64_t n, uint64_t d) {
  uint64_t rest;
  return divideUnsigned(n, d, &rest);
}

uint64_t __umoddi3(uint64_t n, uint64_t d) {
  uint64_t rest;
  divideUnsigned(n, d, &rest);
  return rest;
}

// Signed forms truncate toward zero; the remainder takes the dividend's sign, as in C++.
int64_t __divdi3(int64_t n, int64_t d) {
  uint64_t rest;
  const uint64_t q = divideUnsigned(n < 0 ? 0 - uint64_t(n) : uint64_t(n),
                                    d < 0 ? 0 - uint64_t(d) : uint64_t(d), &rest);
  return (n < 0) != (d < 0) ? int64_t(0 - q) : int64_t(q);
}

int64_t __moddi3(int64_t n, int64_t d) {
  uint64_t rest;
  divideUnsigned(n < 0 ? 0 - uint64_t(n) : uint64_t(n), d < 0 ? 0 - uint64_t(d) : uint64_t(d),
                 &rest);
  return n < 0 ? int64_t(0 - rest) : int64_t(rest);
}

// Static objects with destructors register them here; a DOS program ends without running
// them (nothing it owns outlives the process but what it leaves resident on purpose).
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) {
  return 0;
}

// A pure virtual call is a program fault: end with return code FFh.
[[noreturn]] void __cxa_pure_virtual() {
  asm volatile("movw $0x4cff, %%ax\n\tint $0x21" : : : "eax");
  __builtin_unreachable();
}
}
