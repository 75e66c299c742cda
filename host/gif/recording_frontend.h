#pragma once
// Any front-end, with every frame it is given also offered to a GIF recording.
#include <filesystem>
#include <memory>

#include "host/frontend.h"
#include "host/gif/gif_recorder.h"

namespace host::gif {

class RecordingFrontend : public Frontend {
 public:
  // Throws std::runtime_error when the file cannot be created.
  // `limitBytes` as GifRecorder's (0: none).
  RecordingFrontend(std::unique_ptr<Frontend> inner, const std::filesystem::path& file,
                    uint64_t limitBytes = 0);
  // Finishes the file, the last frame shown until the last frame time seen.
  ~RecordingFrontend() override;

  void present(machine::Machine& m) override;
  void pollInput(machine::Machine& m) override { inner_->pollInput(m); }
  void sleepUntil(machine::Machine& m, uint64_t until) override { inner_->sleepUntil(m, until); }
  int stopSignal() const override { return inner_->stopSignal(); }
  // Finishes the file once; false when the recording could not be written (said on stderr).
  bool finishOutputs() override;

  const GifRecorder& recorder() const { return recorder_; }

 private:
  std::unique_ptr<Frontend> inner_;
  GifRecorder recorder_;
  std::filesystem::path file_;
  uint64_t limitBytes_ = 0;
  uint64_t lastFrameAt_ = 0;
  bool failed_ = false;
  bool saidLimit_ = false;
  bool finished_ = false;
};

}  // namespace host::gif
