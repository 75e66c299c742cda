#include "setup/start_line.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>

#include "kit/arith.h"
#include "platform/services.h"

namespace setup {

namespace {

constexpr const char* kStartFile = "C:\\AUTOEXEC.BAT";
constexpr const char* kOldFile = "C:\\AUTOEXEC.OLD";
// The new file while it is being written.
constexpr const char* kNewFile = "C:\\AUTOEXEC.$$$";
// What a failed create hands back.
constexpr uint16_t kNoHandle = 0xFFFF;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
constexpr std::array<uint8_t, 2> kLineEnd{kCr, kLf};
// Pieces of the old file pass through a block of this size; lines may be any length.
constexpr uint16_t kPiece = 512;

void writeText(platform::Process& p, uint16_t file, const char* text) {
  const int16_t n = kit::stringLength(text);
  platform::writeFile(p, file, std::span(reinterpret_cast<const uint8_t*>(text), size_t(n)));
}

// The marker words in exactly this case: "Vorna" does not name the saver.
bool endsWithMarker(const std::array<char, 5>& last) {
  return std::memcmp(last.data(), "vorna", 5) == 0 || std::memcmp(last.data(), "VORNA", 5) == 0;
}

void writeStartLine(platform::Process& p, uint16_t file, const char* text, StartLineForm form) {
  if (form == StartLineForm::kSetup) {
    std::string directory = platform::currentDirectory(p);
    // "C:\" of a root already ends in a backslash.
    if (directory.size() > 3) directory.push_back('\\');
    writeText(p, file, directory.c_str());
    writeText(p, file, "VORNA ");
  }
  writeText(p, file, text);
  platform::writeFile(p, file, kLineEnd);
}

// An old file whose last line has no CR LF gets one, and keeps it as .OLD. A file of one
// byte has no second-to-last byte and is left as it is (and a file of none has nothing).
void repairLineEnd(platform::Process& p, uint16_t old) {
  const uint32_t size = platform::seekFile(p, old, 0, platform::SeekFrom::kEnd);
  if (size < 2) return;
  platform::seekFile(p, old, -2, platform::SeekFrom::kEnd);
  std::array<uint8_t, 2> last{};
  platform::readFile(p, old, last);
  if (last[0] == kCr) return;
  platform::seekFile(p, old, 0, platform::SeekFrom::kEnd);
  platform::writeFile(p, old, kLineEnd);
}

struct LineScan {
  uint32_t end = 0;      // offset just after the line (its LF included)
  bool marked = false;   // it names the saver
  bool complete = true;  // false when a read gave nothing before the line was scanned
};

// A line ends after LF, whether CR comes before it or not, as the shell reads a batch file.
// The whole line is searched at every position, so a marker can be anywhere in a long line
// and a NUL byte is just a byte of it.
LineScan scanLine(platform::Process& p, uint16_t old, uint32_t start, uint32_t size) {
  LineScan scan{start};
  std::array<char, 5> last{};
  std::array<uint8_t, kPiece> piece{};
  platform::seekFile(p, old, int32_t(start), platform::SeekFrom::kStart);
  while (scan.end < size) {
    const uint16_t want = uint16_t(std::min<uint32_t>(kPiece, size - scan.end));
    const uint16_t got = platform::readFile(p, old, std::span(piece.data(), want));
    if (got == 0) {
      scan.complete = false;
      return scan;
    }
    for (uint16_t i = 0; i < got; ++i) {
      std::rotate(last.begin(), last.begin() + 1, last.end());
      last[4] = char(piece[i]);
      ++scan.end;
      if (endsWithMarker(last)) scan.marked = true;
      if (piece[i] == kLf) return scan;
    }
  }
  return scan;
}

// The bytes start..end of the old file, unchanged, into the new one. False when a read gave
// nothing (after a file error every read does).
bool copyBytes(platform::Process& p, uint16_t old, uint16_t fresh, uint32_t start, uint32_t end) {
  std::array<uint8_t, kPiece> piece{};
  platform::seekFile(p, old, int32_t(start), platform::SeekFrom::kStart);
  for (uint32_t at = start; at < end;) {
    const uint16_t want = uint16_t(std::min<uint32_t>(kPiece, end - at));
    const uint16_t got = platform::readFile(p, old, std::span(piece.data(), want));
    if (got == 0) return false;
    platform::writeFile(p, fresh, std::span(piece.data(), got));
    at += got;
  }
  return true;
}

}  // namespace

// The new file is built beside the old one and takes its place only when whole, so that a
// run cut short anywhere (a power cut, a killed program) leaves the user's file complete as
// AUTOEXEC.BAT or as AUTOEXEC.OLD, and the next run finds it again:
//   1. delete the previous .OLD while AUTOEXEC.BAT is still the user's whole file;
//   2. create AUTOEXEC.$$$ and write the start line into it;
//   3. rename AUTOEXEC.BAT to .OLD; copy its lines into AUTOEXEC.$$$;
//   4. rename AUTOEXEC.$$$ to AUTOEXEC.BAT.
// A run cut short between 3 and 4 leaves no AUTOEXEC.BAT but both other files; the next run
// puts the .OLD back first and starts again from it.
void insertStartLine(platform::Process& p, const char* text, StartLineForm form) {
  if (platform::findFirst(p, kStartFile) != 0) {
    // No start-up file: nothing is created, and nothing gets a new name.
    if (platform::findFirst(p, kOldFile) != 0 || platform::findFirst(p, kNewFile) != 0) return;
    platform::renameFile(p, kOldFile, kStartFile);
    if (platform::findFirst(p, kStartFile) != 0) return;
  }
  if (platform::findFirst(p, kOldFile) == 0) platform::deleteFile(p, kOldFile);
  // An .OLD that could not be deleted stops the rename below as well: then nothing is made.
  uint16_t fresh = kNoHandle;
  if (platform::findFirst(p, kOldFile) != 0) {
    fresh = platform::createFile(p, kNewFile);
    // Nothing could take the old file's place: it stays.
    if (fresh == kNoHandle) return;
    writeStartLine(p, fresh, text, form);
  }
  platform::renameFile(p, kStartFile, kOldFile);
  if (platform::findFirst(p, kStartFile) == 0) {
    // The rename failed: the user's file stays where it is, the new one goes again.
    if (fresh != kNoHandle) {
      platform::closeFile(p, fresh);
      platform::deleteFile(p, kNewFile);
    }
    return;
  }
  const uint16_t old = platform::openFile(p, kOldFile);
  repairLineEnd(p, old);

  // Every line of the old file in order: dropped whole when it names the saver, otherwise
  // copied byte for byte. A read that gives nothing (a file error) ends the copy.
  const uint32_t size = platform::seekFile(p, old, 0, platform::SeekFrom::kEnd);
  uint32_t consumed = 0;
  while (consumed < size) {
    const LineScan line = scanLine(p, old, consumed, size);
    if (!line.complete) break;
    if (!line.marked && !copyBytes(p, old, fresh, consumed, line.end)) break;
    consumed = line.end;
  }

  platform::closeFile(p, old);
  platform::closeFile(p, fresh);
  platform::renameFile(p, kNewFile, kStartFile);
}

}  // namespace setup
