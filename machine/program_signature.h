#pragma once
// How vornapc knows one of its own programs in a real DOS executable: the first bytes of the
// executable's data group hold a signature, the marker and the program's name (8 bytes,
// NUL-padded), at a paragraph boundary of the load image. The DOS build puts it there for
// every executable (dos/executable.cmake); vornapc's DOS finds it there and runs the C++
// twin of that name, whatever the file is called. Plain constants only: the DOS build
// includes this too.
#include <cstddef>

namespace machine {

inline constexpr size_t kSignatureMarkerBytes = 8;
inline constexpr size_t kSignatureNameBytes = 8;
// "VORNAPC", EOF: TYPE on the file stops before the name.
inline constexpr char kSignatureMarker[kSignatureMarkerBytes] = {'V', 'O', 'R', 'N',
                                                                 'A', 'P', 'C', 0x1A};

struct ProgramSignature {
  char marker[kSignatureMarkerBytes];
  char name[kSignatureNameBytes];
};
static_assert(sizeof(ProgramSignature) == 16, "one paragraph");

// The signature of the program `name` (up to 8 capital letters or digits).
constexpr ProgramSignature programSignature(const char* name) {
  ProgramSignature s{};
  for (size_t i = 0; i < kSignatureMarkerBytes; ++i) s.marker[i] = kSignatureMarker[i];
  for (size_t i = 0; i < kSignatureNameBytes && name[i] != 0; ++i) s.name[i] = name[i];
  return s;
}

}  // namespace machine
