#include "host/gif/gif_recorder.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "host/host_files.h"
#include "host/render/display.h"
#include "host/render/palette.h"
#include "host/render/text_page.h"

namespace host::gif {
namespace {
constexpr int kColourResolution = 8;

ColorMapObject* colourMap(const machine::Vga::Dac& dac) {
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i].Red = render::expandDacComponent(dac[size_t(i) * 3]);
    colours[i].Green = render::expandDacComponent(dac[size_t(i) * 3 + 1]);
    colours[i].Blue = render::expandDacComponent(dac[size_t(i) * 3 + 2]);
  }
  return GifMakeMapObject(256, colours);
}

// Whether two pictures of one size look the same: the same pixels, and the same colours for
// every index they use (DAC entries no pixel shows may differ).
bool looksTheSame(const uint8_t* a, const machine::Vga::Dac& aDac, const uint8_t* b,
                  const machine::Vga::Dac& bDac, size_t n) {
  if (!std::equal(a, a + n, b)) return false;
  if (aDac == bDac) return true;
  std::array<bool, 256> used{};
  for (size_t i = 0; i < n; ++i) used[a[i]] = true;
  for (size_t c = 0; c < 256; ++c) {
    if (used[c] &&
        !std::equal(aDac.begin() + c * 3, aDac.begin() + c * 3 + 3, bDac.begin() + c * 3)) {
      return false;
    }
  }
  return true;
}

// The rectangle where two frames of one size differ; empty when they are equal.
render::PixelRect difference(const render::IndexedFrame& a, const render::IndexedFrame& b) {
  render::PixelRect r;
  for (int y = 0; y < a.height; ++y) {
    const uint8_t* p = &a.pixels[size_t(y) * a.width];
    const uint8_t* q = &b.pixels[size_t(y) * b.width];
    int first = 0;
    while (first < a.width && p[first] == q[first]) ++first;
    if (first == a.width) continue;
    int last = a.width - 1;
    while (p[last] == q[last]) --last;
    r.include({first, y, last + 1, y + 1});
  }
  return r;
}
}  // namespace

GifRecorder::GifRecorder(const std::filesystem::path& file, uint64_t limitBytes)
    : file_(file), limitBytes_(limitBytes) {
  // Recorded beside the file and renamed over it when finished, so that a run which cannot
  // finish (a full disk, a kill) leaves the old file and never half a GIF. Written here rather
  // than by giflib, which would make the file readable by its owner alone and lose the
  // system's reason for a failed write.
  try {
    temporary_ = createTemporaryBeside(file);
  } catch (const HostOutputError& e) {
    throw std::runtime_error(std::string("--record: ") + e.what());
  }
  int error = 0;
  gif_ = EGifOpen(this, &GifRecorder::output, &error);
  if (gif_ == nullptr) {
    discardTemporary(temporary_);
    throw std::runtime_error("--record: cannot create " + file.string() + ": " +
                             GifErrorString(error));
  }
  EGifSetGifVersion(gif_, true);
}

int GifRecorder::output(GifFileType* gif, const unsigned char* bytes, int length) {
  GifRecorder& self = *static_cast<GifRecorder*>(gif->UserData);
  if (self.writeError_ != 0) return 0;
  self.bytesOut_ += uint64_t(length);
  self.buffer_.insert(self.buffer_.end(), bytes, bytes + length);
  if (self.buffer_.size() >= kFlushBytes && !self.flush()) return 0;
  return length;
}

bool GifRecorder::flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(temporary_.fd, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      writeError_ = n < 0 ? errno : EIO;
      return false;
    }
    done += size_t(n);
  }
  buffer_.clear();
  return true;
}

GifRecorder::~GifRecorder() {
  if (gif_ == nullptr) return;
  try {
    finish(lastSeen_);
  } catch (const std::exception&) {
    // The file is as complete as it could be made; a destructor cannot report more.
  }
}

void GifRecorder::fail(const char* what, int error) {
  if (gif_ != nullptr) {
    int ignored = 0;
    EGifCloseFile(gif_, &ignored);
    gif_ = nullptr;
  }
  discardTemporary(temporary_);
  // giflib reports a failed write as its own error; the system's reason is more telling.
  const std::string reason = writeError_ != 0 ? std::strerror(writeError_) : GifErrorString(error);
  throw HostOutputError(std::string("--record: ") + what + " " + file_.string() + ": " + reason);
}

uint64_t GifRecorder::recordedCs(uint64_t at) const {
  const uint64_t inPiece = at > pieceStart_ ? at - pieceStart_ : 0;
  return pieceStartCs_ + (inPiece * 100 + machine::kPitHz / 2) / machine::kPitHz;
}

void GifRecorder::capture(const machine::Machine& m, uint64_t at) {
  if (gif_ == nullptr) return;
  lastSeen_ = at;
  if (!render::isGraphicsMode(m.memory().read8(machine::bda::kVideoMode))) {
    endPiece(at);
    return;
  }
  if (!inPiece_) {
    inPiece_ = true;
    pieceStart_ = at;
    pieceStartCs_ = writtenCs_;
  }
  const machine::Vga::Dac& dac = m.vga().dac();
  const uint8_t* screen = m.memory().at(machine::addr::kScreen);
  if (hasPending_ && looksTheSame(pending_.frame.pixels.data(), pending_.dac, screen, dac,
                                  pending_.frame.pixels.size())) {
    return;  // the same picture goes on showing
  }
  // The frames not yet written (the one held back and the one showing) then fit: LZW codes
  // of at most 12 bits a pixel with their clear codes stay below 2 bytes a pixel, a frame's
  // colours and headers below 2 KB.
  constexpr uint64_t kMostFrameBytes = 64000 * 2 + 2048;
  if (limitBytes_ != 0 && bytesOut_ + 2 * kMostFrameBytes > limitBytes_) {
    limitReached_ = true;
    finish(at);
    return;
  }
  const uint64_t nowCs = recordedCs(at);
  if (hasPending_ && nowCs >= pending_.startCs + kShortestFrameCs) {
    writePending(nowCs);
    hasPending_ = false;
  }
  if (!hasPending_) pending_.startCs = nowCs;  // else: merged into the short frame
  render::captureGraphicsFrame(m.memory(), pending_.frame);
  pending_.dac = dac;
  hasPending_ = true;
}

void GifRecorder::endPiece(uint64_t at) {
  if (!inPiece_) return;
  if (hasPending_) {
    writePending(std::max(recordedCs(at), pending_.startCs + kShortestFrameCs));
    hasPending_ = false;
  }
  inPiece_ = false;
}

void GifRecorder::writeScreen(const machine::Vga::Dac& dac) {
  ColorMapObject* map = colourMap(dac);
  const int status = EGifPutScreenDesc(gif_, render::kGraphicsWidth, render::kGraphicsHeight,
                                       kColourResolution, 0, map);
  GifFreeMapObject(map);
  if (status != GIF_OK) fail("cannot write", gif_->Error);
  // Play the scenes in a loop, as a screen saver does.
  static const unsigned char kNetscape[] = "NETSCAPE2.0";
  static const unsigned char kLoopForever[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif_, 11, kNetscape) != GIF_OK ||
      EGifPutExtensionBlock(gif_, 3, kLoopForever) != GIF_OK ||
      EGifPutExtensionTrailer(gif_) != GIF_OK) {
    fail("cannot write", gif_->Error);
  }
  globalDac_ = dac;
  screenWritten_ = true;
}

void GifRecorder::writePending(uint64_t endCs) {
  const uint64_t delayCs = endCs - writtenCs_;
  writtenCs_ = endCs;
  if (!screenWritten_) {
    // A program sets the mode (black, the BIOS colours) and then loads its own colours: the
    // black frames wait, so that the colours of the first picture become the file's own and
    // later frames need no colour table of their own.
    if (isBlank(pending_.frame)) {
      blanks_.push_back({pending_.dac, delayCs});
      return;
    }
    writeScreen(pending_.dac);
    writeBlanks();
  }
  emitFrame(pending_.frame, pending_.dac, delayCs);
}

bool GifRecorder::isBlank(const render::IndexedFrame& frame) {
  return std::all_of(frame.pixels.begin(), frame.pixels.end(), [](uint8_t p) { return p == 0; });
}

void GifRecorder::writeBlanks() {
  render::IndexedFrame black;
  black.resize(render::kGraphicsWidth, render::kGraphicsHeight);
  for (const Blank& b : blanks_) {
    // Only colour 0 shows: the file's colours do when theirs is the same.
    const bool sameBlack = std::equal(b.dac.begin(), b.dac.begin() + 3, globalDac_.begin());
    emitFrame(black, sameBlack ? globalDac_ : b.dac, b.delayCs);
  }
  blanks_.clear();
}

void GifRecorder::emitFrame(const render::IndexedFrame& frame, const machine::Vga::Dac& dac,
                            uint64_t delayCs) {
  if (hasHeld_ && looksTheSame(held_.frame.pixels.data(), held_.dac, frame.pixels.data(), dac,
                               frame.pixels.size())) {
    held_.delayCs += delayCs;
    return;
  }
  if (hasHeld_) writeHeld();
  held_.frame = frame;
  held_.dac = dac;
  held_.delayCs = delayCs;
  hasHeld_ = true;
}

void GifRecorder::writeHeld() {
  // A GIF delay holds at most 65,535 centiseconds; a longer one goes on in 1-pixel frames.
  uint64_t delay = held_.delayCs;
  do {
    const uint64_t piece = std::min<uint64_t>(delay, 65535);
    writeFrame(held_.frame, held_.dac, piece);
    delay -= piece;
  } while (delay > 0);
  hasHeld_ = false;
}

void GifRecorder::writeFrame(const render::IndexedFrame& frame, const machine::Vga::Dac& dac,
                             uint64_t delayCs) {
  const bool newColours = framesWritten_ == 0 || dac != writtenDac_;
  render::PixelRect r =
      newColours ? render::PixelRect{0, 0, render::kGraphicsWidth, render::kGraphicsHeight}
                 : difference(frame, written_);
  if (r.empty()) r = {0, 0, 1, 1};  // nothing new to draw, only time to show it
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = int(delayCs);
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK) {
    fail("cannot write", gif_->Error);
  }
  ColorMapObject* local = dac == globalDac_ ? nullptr : colourMap(dac);
  if (local == nullptr && gif_->Image.ColorMap != nullptr) {
    // giflib 5.2.1 forgets, rather than frees, the last frame's colours when the next frame
    // has none of its own.
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  const int status = EGifPutImageDesc(gif_, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, false, local);
  if (local != nullptr) GifFreeMapObject(local);
  if (status != GIF_OK) fail("cannot write", gif_->Error);
  std::vector<GifPixelType> line(size_t(r.x1 - r.x0));
  for (int y = r.y0; y < r.y1; ++y) {
    const uint8_t* from = &frame.pixels[size_t(y) * render::kGraphicsWidth + size_t(r.x0)];
    std::copy(from, from + line.size(), line.begin());
    if (EGifPutLine(gif_, line.data(), int(line.size())) != GIF_OK)
      fail("cannot write", gif_->Error);
  }
  written_ = frame;
  writtenDac_ = dac;
  ++framesWritten_;
}

void GifRecorder::finish(uint64_t at) {
  if (gif_ == nullptr) return;
  endPiece(at);
  if (!screenWritten_) {
    // Nothing but black was shown (or nothing in mode 13h at all).
    writeScreen(blanks_.empty() ? machine::Vga::Dac{} : blanks_.back().dac);
    writeBlanks();
  }
  if (hasHeld_) writeHeld();
  int error = 0;
  GifFileType* gif = gif_;
  gif_ = nullptr;
  if (EGifCloseFile(gif, &error) != GIF_OK || !flush()) {
    discardTemporary(temporary_);
    throw HostOutputError("--record: cannot finish " + file_.string() + ": " +
                          (writeError_ != 0 ? std::strerror(writeError_) : GifErrorString(error)));
  }
  try {
    replaceWithTemporary(temporary_);
  } catch (const HostOutputError& e) {
    throw HostOutputError(std::string("--record: ") + e.what());
  }
}

}  // namespace host::gif
