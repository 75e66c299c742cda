#include "install/copy_file.h"

#include <algorithm>
#include <cstring>

#include "kit/arith.h"
#include "platform/services.h"

namespace install {
namespace {
constexpr uint16_t kVideoSegment = 0xA000;  // the copy buffer must end below it
constexpr uint16_t kNameBytes = 13;         // an 8.3 name and its terminating zero

// A file of up to 65,535 bytes moves in one read and one write. A larger one is copied whole
// rather than cut to the low 16 bits of its size: in pieces of FFF0h bytes, each starting a
// new segment of the buffer, which holds the whole file.
constexpr uint16_t kLargePiece = 0xFFF0;

uint16_t pieceSize(uint32_t size, uint32_t done) {
  const uint32_t left = size - done;
  return uint16_t(size <= 0xFFFF ? left : std::min<uint32_t>(left, kLargePiece));
}

platform::FarPtr pieceAt(uint16_t bufferSegment, uint32_t done) {
  return {uint16_t(bufferSegment + done / 16), 0};
}
}  // namespace

void copyFile(platform::Process& p, const char* name, PathBuffer& targetPath) {
  const int16_t n = kit::stringLength(targetPath.data());
  size_t end = size_t(n);
  if (n > 3) targetPath[end++] = '\\';
  const size_t nameLength = strnlen(name, kNameBytes - 1);
  std::memcpy(&targetPath[end], name, nameLength);
  targetPath[end + nameLength] = 0;

  const uint16_t source = platform::openFile(p, name);
  // A source that cannot be opened or read leaves the destination alone: creating it would
  // replace a good file there with an empty or partial one.
  if (!p.fileErrorFlag) {
    const uint32_t size = platform::seekFile(p, source, 0, platform::SeekFrom::kEnd);
    const uint32_t paragraphs = size / 16 + 1;
    const uint16_t buffer = p.allocationMark;
    if (uint32_t{buffer} + paragraphs > kVideoSegment) platform::outOfMemory(p);
    p.allocationMark = uint16_t(buffer + paragraphs);

    platform::seekFile(p, source, 0, platform::SeekFrom::kStart);
    uint32_t got = 0;
    while (got < size && !p.fileErrorFlag) {
      const uint16_t piece = pieceSize(size, got);
      const uint16_t read = platform::readFile(p, source, pieceAt(buffer, got), piece);
      got += read;
      if (read < piece) break;  // the file ended early: only what was read is written
    }
    platform::closeFile(p, source);

    if (!p.fileErrorFlag) {
      const uint16_t destination = platform::createFile(p, targetPath.data());
      // A write DOS completes only in part (a full disk) brings up the file error screen in
      // writeFile, like a failed one; after Y the flag skips the rest of this file.
      for (uint32_t put = 0; put < got && !p.fileErrorFlag;) {
        const uint16_t piece = pieceSize(got, put);
        if (platform::writeFile(p, destination, pieceAt(buffer, put), piece) < piece) break;
        put += piece;
      }
      platform::closeFile(p, destination);
    }
    p.allocationMark = buffer;
  }
  targetPath[size_t(n)] = 0;
}

}  // namespace install
