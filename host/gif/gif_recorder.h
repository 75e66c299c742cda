#pragma once
// An animated GIF of the mode-13h frames: the DAC as each frame's palette, each frame shown
// for as long as the machine showed it. Only frames that look different from the last are
// written, and of those only the rectangle that changed: a picture that repeats the last one
// (the same pixels in the same colours) lengthens its time instead. So a recording grows with
// what changes on the screen: the tubes take about 3 MB a minute, a still picture almost
// nothing however long it shows.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "host/host_files.h"
#include "host/render/indexed_frame.h"
#include "machine/machine.h"
#include "machine/vga.h"

struct GifFileType;

namespace host::gif {

// Viewers show frames shorter than 2 centiseconds for 10 or more, so frames closer than that
// are merged: the later picture is shown from the earlier one's time.
constexpr uint32_t kShortestFrameCs = 2;

class GifRecorder {
 public:
  // Starts the recording beside the file; throws std::runtime_error naming it when that fails.
  // With `limitBytes`, the recording ends (finished, the file in place) before it grows past
  // that many bytes; limitReached() then says so.
  explicit GifRecorder(const std::filesystem::path& file, uint64_t limitBytes = 0);
  ~GifRecorder();
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // What the display shows at machine time `at`. Text modes are not recorded: the frame before
  // ends there and the next graphics frame follows it directly.
  void capture(const machine::Machine& m, uint64_t at);
  // Writes the last frame, shown until `at`, and puts the finished file in place. A failed
  // write here or in capture() throws HostOutputError; the old file then stays.
  void finish(uint64_t at);
  uint32_t framesWritten() const { return framesWritten_; }
  bool limitReached() const { return limitReached_; }
  // Recorded centiseconds the file holds.
  uint64_t recordedCentiseconds() const { return writtenCs_; }

 private:
  struct Pending {
    render::IndexedFrame frame;
    machine::Vga::Dac dac{};
    uint64_t startCs = 0;  // centiseconds of recorded time when it began to show
  };
  uint64_t recordedCs(uint64_t at) const;
  void endPiece(uint64_t at);
  void writePending(uint64_t endCs);
  void emitFrame(const render::IndexedFrame& frame, const machine::Vga::Dac& dac, uint64_t delayCs);
  void writeHeld();
  void writeFrame(const render::IndexedFrame& frame, const machine::Vga::Dac& dac,
                  uint64_t delayCs);
  void writeBlanks();
  static bool isBlank(const render::IndexedFrame& frame);
  void writeScreen(const machine::Vga::Dac& dac);
  [[noreturn]] void fail(const char* what, int error);
  static int output(GifFileType* gif, const unsigned char* bytes, int length);
  bool flush();
  static constexpr size_t kFlushBytes = 16 * 1024;

  std::filesystem::path file_;
  TemporaryFile temporary_;
  std::vector<uint8_t> buffer_;  // written out in pieces of kFlushBytes
  int writeError_ = 0;           // errno of the write that failed
  GifFileType* gif_ = nullptr;
  bool screenWritten_ = false;
  machine::Vga::Dac globalDac_{};
  render::IndexedFrame written_;  // what a viewer shows after the frames written so far
  machine::Vga::Dac writtenDac_{};
  Pending pending_;
  struct Blank {
    machine::Vga::Dac dac{};
    uint64_t delayCs = 0;
  };
  std::vector<Blank> blanks_;  // black frames not yet written (see writePending)
  // The last frame, held back until the next one that looks different: a repeat adds its
  // time to it.
  struct Held {
    render::IndexedFrame frame;
    machine::Vga::Dac dac{};
    uint64_t delayCs = 0;
  };
  Held held_;
  bool hasHeld_ = false;
  uint64_t limitBytes_ = 0;
  uint64_t bytesOut_ = 0;  // given to the file by giflib so far
  bool limitReached_ = false;
  bool hasPending_ = false;
  // Recorded time runs only while graphics frames are captured.
  bool inPiece_ = false;
  uint64_t pieceStart_ = 0;    // machine time the present piece began
  uint64_t pieceStartCs_ = 0;  // recorded centiseconds at that moment
  uint64_t writtenCs_ = 0;     // recorded centiseconds covered by frames written
  uint64_t lastSeen_ = 0;
  uint32_t framesWritten_ = 0;
};

}  // namespace host::gif
